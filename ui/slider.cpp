#include "slider.hpp"

#include "focus_watch.hpp"
#include "gamepad.hpp"

#include <imgui_internal.h>

#include <cmath>
#include <string>

namespace launcher {

namespace {

std::string valueText(ImGuiDataType type, void const* value, char const* format) {
    char text[64];
    ImGui::DataTypeFormatString(text, IM_ARRAYSIZE(text), type, value, format);
    return text;
}

void rimValue(ImRect const& frame, ImGuiDataType type, void const* value, char const* format) {
    char text[64];
    char const* const end = text + ImGui::DataTypeFormatString(text, IM_ARRAYSIZE(text), type, value, format);
    // Placed as ImGui places the value, so the second drawing lies on the
    // first; drawn straight into the list, so the log and the harness that
    // reads it see the value once.
    ImVec2 const size = ImGui::CalcTextSize(text, end);
    ImVec2 const at(std::fmax(frame.Min.x, frame.Min.x + (frame.GetWidth() - size.x) * 0.5f),
                    std::fmax(frame.Min.y, frame.Min.y + (frame.GetHeight() - size.y) * 0.5f));
    ImVec4 const clip(frame.Min.x, frame.Min.y, frame.Max.x, frame.Max.y);
    ImDrawList* const list = ImGui::GetWindowDrawList();
    // One pixel of rim per point of scale keeps it as thick as the glyphs' strokes.
    float const rim = std::fmax(1.0f, std::round(ImGui::GetFontSize() / 17.0f));
    ImU32 const dark = ImGui::GetColorU32(ImGuiCol_WindowBg);
    for (float dx = -rim; dx <= rim; dx += rim)
        for (float dy = -rim; dy <= rim; dy += rim)
            if (dx != 0.0f || dy != 0.0f)
                list->AddText(nullptr, 0.0f, ImVec2(at.x + dx, at.y + dy), dark, text, end, 0.0f, &clip);
    list->AddText(nullptr, 0.0f, at, ImGui::GetColorU32(ImGuiCol_Text), text, end, 0.0f, &clip);
}

bool slider(char const* label, ImGuiDataType type, void* value, void const* min, void const* max, char const* format,
            ImGuiSliderFlags flags) {
    // The frame is the item width wide; the item's rectangle also holds the label.
    float const width = ImGui::CalcItemWidth();
    ImGuiID const id = ImGui::GetID(label);
    bool const changed = ImGui::SliderScalar(label, type, value, min, max, format, flags);
    padMarkAdjustable();
    if (ImGui::GetItemID() == GImGui->NavId) describeLastItem(WidgetKind::slider, valueText(type, value, format));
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
