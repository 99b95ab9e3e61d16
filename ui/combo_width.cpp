#include "combo_width.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstring>

namespace launcher {

float comboWidth(char const* items, float atLeast) {
    float widest = 0.0f;
    for (char const* item = items; *item != '\0'; item += std::strlen(item) + 1)
        widest = std::max(widest, ImGui::CalcTextSize(item).x);
    // The preview sits inside the frame's padding, left of the square arrow button.
    float const needed = widest + ImGui::GetStyle().FramePadding.x * 2.0f + ImGui::GetFrameHeight();
    return std::max(atLeast, needed);
}

} // namespace launcher
