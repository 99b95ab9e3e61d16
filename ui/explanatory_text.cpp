#include "explanatory_text.hpp"

#include "bidi.hpp"
#include "text_wrap.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

namespace launcher {

void textWrapped(std::string_view text) {
    ImGuiWindow* const window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    ImVec2 const origin(window->DC.CursorPos.x, window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    // At the wrap position the caller pushed, else at the window's edge.
    float const wrapAt = window->DC.TextWrapPos >= 0.0f ? window->DC.TextWrapPos : 0.0f;
    float const width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrapAt);
    std::vector<std::string_view> const lines = wrapLines(text, width, [](std::string_view piece) {
        return ImGui::CalcTextSize(piece.data(), piece.data() + piece.size()).x;
    });
    float const lineHeight = ImGui::GetTextLineHeight();
    float widest = 0.0f;
    for (std::string_view line : lines)
        widest = std::max(widest, ImGui::CalcTextSize(line.data(), line.data() + line.size()).x);
    ImVec2 const size(widest, lineHeight * static_cast<float>(lines.size()));
    ImRect const box(origin, ImVec2(origin.x + size.x, origin.y + size.y));
    ImGui::ItemSize(size, 0.0f);
    if (!ImGui::ItemAdd(box, 0)) return;
    ImU32 const colour = ImGui::GetColorU32(ImGuiCol_Text);
    float y = origin.y;
    for (std::string_view line : lines) {
        // Broken where the stored text allows, then each line put in the
        // order it is read: a right-to-left sentence that wraps keeps its
        // first words on its first line.
        std::string const shown = visualOrder(line);
        window->DrawList->AddText(ImVec2(origin.x, y), colour, shown.data(), shown.data() + shown.size());
        y += lineHeight;
    }
    // The log (and whoever reads it) gets the text as written, not as broken.
    ImGui::LogRenderedText(&origin, text.data(), text.data() + text.size());
}

void textDisabledWrapped(char const* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    textWrapped(text);
    ImGui::PopStyleColor();
}

bool buttonWrapped(char const* label) {
    ImGuiStyle const& style = ImGui::GetStyle();
    float const room = ImGui::GetContentRegionAvail().x - style.FramePadding.x * 2.0f;
    if (ImGui::CalcTextSize(label, nullptr, true).x <= room) return ImGui::Button(label);
    std::string_view const shown(label, static_cast<std::size_t>(ImGui::FindRenderedTextEnd(label) - label));
    std::string broken;
    for (std::string_view line : wrapLines(shown, room, [](std::string_view piece) {
             return ImGui::CalcTextSize(piece.data(), piece.data() + piece.size()).x;
         })) {
        if (!broken.empty()) broken += '\n';
        broken += line;
    }
    ImGui::PushID(label);
    bool const pressed = ImGui::Button((broken + "###button").c_str());
    ImGui::PopID();
    return pressed;
}

} // namespace launcher
