/*
 * Measures text with ImGui's current font and style, so it needs a live ImGui context and has to
 * be called with the font the item will be drawn in.
 */
#include "combo_width.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

namespace launcher {

float comboWidth(char const* items, float atLeast) {
    float widest = 0.0f;
    // The empty string that ends the list stops the walk, so no choice may itself be empty.
    for (char const* item = items; *item != '\0'; item += std::strlen(item) + 1)
        widest = std::max(widest, ImGui::CalcTextSize(item).x);
    // The preview sits inside the frame's padding, left of the square arrow button.
    float const needed = widest + ImGui::GetStyle().FramePadding.x * 2.0f + ImGui::GetFrameHeight();
    return std::max(atLeast, needed);
}

float buttonWidth(std::initializer_list<char const*> labels, float atLeast) {
    float widest = 0.0f;
    for (char const* label : labels) widest = std::max(widest, ImGui::CalcTextSize(label, nullptr, true).x);
    return std::max(atLeast, widest + ImGui::GetStyle().FramePadding.x * 2.0f);
}

std::string placeLabel(char const* label, float wanted, float atLeast) {
    float const text = ImGui::CalcTextSize(label, nullptr, true).x;
    float const avail = ImGui::GetContentRegionAvail().x;
    // With 300 available, a text of 100 and a spacing of 4, room is 196: an atLeast of 180 keeps
    // the label beside the item, 220 moves it above.
    float const room = avail - (text > 0.0f ? text + ImGui::GetStyle().ItemInnerSpacing.x : 0.0f);
    if (room >= atLeast || text == 0.0f) {
        ImGui::SetNextItemWidth(std::min(wanted, room));
        return label;
    }
    ImGui::TextUnformatted(label, ImGui::FindRenderedTextEnd(label));
    ImGui::SetNextItemWidth(std::min(wanted, avail));
    return std::string("##") + label;
}

} // namespace launcher
