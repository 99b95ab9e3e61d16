#include "slider.hpp"

#include <imgui_internal.h>

#include <cmath>

namespace launcher {

namespace {

void rimValue(ImRect const& frame, ImGuiDataType type, void const* value, char const* format) {
    char text[64];
    char const* const end = text + ImGui::DataTypeFormatString(text, IM_ARRAYSIZE(text), type, value, format);
    ImVec2 const centre(0.5f, 0.5f);
    // One pixel of rim per point of scale keeps it as thick as the glyphs' strokes.
    float const rim = std::fmax(1.0f, std::round(ImGui::GetFontSize() / 17.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_WindowBg]);
    for (float dx = -rim; dx <= rim; dx += rim) {
        for (float dy = -rim; dy <= rim; dy += rim) {
            if (dx == 0.0f && dy == 0.0f) continue;
            ImGui::RenderTextClipped(ImVec2(frame.Min.x + dx, frame.Min.y + dy),
                                     ImVec2(frame.Max.x + dx, frame.Max.y + dy), text, end, nullptr, centre, &frame);
        }
    }
    ImGui::PopStyleColor();
    ImGui::RenderTextClipped(frame.Min, frame.Max, text, end, nullptr, centre, &frame);
}

bool slider(char const* label, ImGuiDataType type, void* value, void const* min, void const* max, char const* format,
            ImGuiSliderFlags flags) {
    // The frame is the item width wide; the item's rectangle also holds the label.
    float const width = ImGui::CalcItemWidth();
    ImGuiID const id = ImGui::GetID(label);
    bool const changed = ImGui::SliderScalar(label, type, value, min, max, format, flags);
    // While the value is typed in, the slider is a text field with nothing to rim.
    if (ImGui::TempInputIsActive(id) || !ImGui::IsItemVisible()) return changed;
    ImVec2 const origin = ImGui::GetItemRectMin();
    ImRect const frame(origin, ImVec2(origin.x + width, origin.y + ImGui::GetFrameHeight()));
    rimValue(frame, type, value, format);
    return changed;
}

} // namespace

bool sliderInt(char const* label, int* value, int min, int max, char const* format, ImGuiSliderFlags flags) {
    return slider(label, ImGuiDataType_S32, value, &min, &max, format, flags);
}

bool sliderFloat(char const* label, float* value, float min, float max, char const* format, ImGuiSliderFlags flags) {
    return slider(label, ImGuiDataType_Float, value, &min, &max, format, flags);
}

} // namespace launcher
