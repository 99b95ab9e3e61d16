#include "explanatory_text.hpp"

#include <imgui.h>

namespace launcher {

void textDisabledWrapped(char const* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

} // namespace launcher
