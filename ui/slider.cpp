#include "slider.hpp"

#include "focus_watch.hpp"
#include "gamepad.hpp"
#include "translate.hpp"

#include <imgui_internal.h>

#include <cmath>
#include <string>
#include <string_view>

namespace launcher {

namespace {

std::string valueText(ImGuiDataType type, void const* value, char const* format) {
    char text[64];
    ImGui::DataTypeFormatString(text, IM_ARRAYSIZE(text), type, value, format);
    return text;
}

// The value as the player writes numbers ("1,25x" in German); ImGui formats
// in the "C" locale, which the files need.
std::string shownValue(ImGuiDataType type, void const* value, char const* format) {
    char text[64];
    int const length = ImGui::DataTypeFormatString(text, IM_ARRAYSIZE(text), type, value, format);
    return localNumber(std::string_view(text, static_cast<std::size_t>(length)));
}

void rimValue(ImRect const& frame, std::string const& shown) {
    char const* const text = shown.c_str();
    char const* const end = text + shown.size();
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
    std::string const before = shownValue(type, value, format);
    char ownForm[64];
    ImGui::DataTypeFormatString(ownForm, IM_ARRAYSIZE(ownForm), type, value, format);
    // Where the player writes the number otherwise, ImGui's own drawing of it
    // (and so of the label, drawn in the same colour) is hidden and both are
    // drawn here; the value typed in after a double-click stays in "C".
    bool const redraw = before != ownForm && !ImGui::TempInputIsActive(id);
    if (redraw) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    bool const changed = ImGui::SliderScalar(label, type, value, min, max, format, flags);
    if (redraw) ImGui::PopStyleColor();
    padMarkAdjustable();
    if (ImGui::GetItemID() == GImGui->NavId) describeLastItem(WidgetKind::slider, valueText(type, value, format));
    // While the value is typed in, the slider is a text field with nothing to rim.
    if (ImGui::TempInputIsActive(id) || !ImGui::IsItemVisible()) return changed;
    ImVec2 const origin = ImGui::GetItemRectMin();
    ImRect const frame(origin, ImVec2(origin.x + width, origin.y + ImGui::GetFrameHeight()));
    if (redraw && ImGui::CalcTextSize(label, nullptr, true).x > 0.0f) {
        ImGuiStyle const& style = ImGui::GetStyle();
        ImGui::RenderText(ImVec2(frame.Max.x + style.ItemInnerSpacing.x, frame.Min.y + style.FramePadding.y), label);
    }
    rimValue(frame, shownValue(type, value, format));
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
