/*
 * Fills ImGui's current global style with the launcher's sizes and colours. styleLauncher starts
 * from the dark set, lays its own palette over it, derives further colours from that palette and
 * scales the sizes last. tightenForLargerText then replaces three vertical distances, so it has to
 * run after styleLauncher, which would overwrite them.
 */
#include "style.hpp"

#include <imgui.h>

namespace launcher {

void styleLauncher(float scale) {
    // Writes the whole colour table, so it must come before the palette; it leaves sizes alone.
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(24, 22);
    style.WindowRounding = 0;
    style.ChildRounding = 10;
    style.FramePadding = ImVec2(12, 9);
    style.FrameRounding = 5;
    style.FrameBorderSize = 1;
    style.ItemSpacing = ImVec2(12, 12);
    style.GrabRounding = 4;

    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = ImVec4(0.91f, 0.92f, 0.93f, 1.0f);
    c[ImGuiCol_TextDisabled] = ImVec4(0.57f, 0.61f, 0.65f, 1.0f);
    c[ImGuiCol_WindowBg] = ImVec4(0.065f, 0.073f, 0.082f, 1.0f);
    c[ImGuiCol_ChildBg] = ImVec4(0.085f, 0.095f, 0.107f, 1.0f);
    c[ImGuiCol_Border] = ImVec4(0.20f, 0.23f, 0.26f, 0.65f);
    c[ImGuiCol_FrameBg] = ImVec4(0.12f, 0.14f, 0.16f, 1.0f);
    c[ImGuiCol_FrameBgHovered] = ImVec4(0.19f, 0.22f, 0.25f, 1.0f);
    c[ImGuiCol_FrameBgActive] = ImVec4(0.23f, 0.27f, 0.30f, 1.0f);
    c[ImGuiCol_CheckMark] = ImVec4(0.72f, 0.80f, 0.78f, 1.0f);
    c[ImGuiCol_SliderGrab] = ImVec4(0.55f, 0.67f, 0.66f, 1.0f);
    c[ImGuiCol_SliderGrabActive] = ImVec4(0.72f, 0.82f, 0.80f, 1.0f);
    c[ImGuiCol_Button] = ImVec4(0.18f, 0.22f, 0.25f, 1.0f);
    c[ImGuiCol_ButtonHovered] = ImVec4(0.25f, 0.31f, 0.35f, 1.0f);
    c[ImGuiCol_ButtonActive] = ImVec4(0.30f, 0.37f, 0.41f, 1.0f);
    c[ImGuiCol_Header] = ImVec4(0.19f, 0.24f, 0.28f, 1.0f);
    c[ImGuiCol_HeaderHovered] = ImVec4(0.23f, 0.29f, 0.33f, 1.0f);
    c[ImGuiCol_HeaderActive] = ImVec4(0.28f, 0.35f, 0.39f, 1.0f);

    // What the dark set leaves in its own blue and yellow: the modal's title
    // bar, selections, the keyboard and pad cursor, progress bars. Each takes
    // the nearest colour of the palette above, so nothing on screen is the
    // library's rather than the launcher's.
    ImVec4 const grab = c[ImGuiCol_SliderGrab];
    // Replaces the alpha and keeps the colour: grab at 0.35 becomes (0.55, 0.67, 0.66, 0.35).
    auto faded = [](ImVec4 colour, float alpha) { return ImVec4(colour.x, colour.y, colour.z, alpha); };
    // These lines copy values out of the table, so each source must already hold its palette
    // colour; one assigned further down would pass on the dark set's colour instead.
    c[ImGuiCol_TitleBg] = c[ImGuiCol_ChildBg];
    c[ImGuiCol_TitleBgActive] = c[ImGuiCol_Header];
    c[ImGuiCol_TitleBgCollapsed] = faded(c[ImGuiCol_ChildBg], 0.75f);
    c[ImGuiCol_SeparatorHovered] = faded(grab, 0.78f);
    c[ImGuiCol_SeparatorActive] = grab;
    c[ImGuiCol_ResizeGrip] = faded(grab, 0.20f);
    c[ImGuiCol_ResizeGripHovered] = faded(grab, 0.67f);
    c[ImGuiCol_ResizeGripActive] = faded(grab, 0.95f);
    c[ImGuiCol_Tab] = c[ImGuiCol_Button];
    c[ImGuiCol_TabHovered] = c[ImGuiCol_ButtonHovered];
    c[ImGuiCol_TabSelected] = c[ImGuiCol_HeaderActive];
    c[ImGuiCol_TabSelectedOverline] = grab;
    c[ImGuiCol_TabDimmed] = c[ImGuiCol_ChildBg];
    c[ImGuiCol_TabDimmedSelected] = c[ImGuiCol_Header];
    c[ImGuiCol_PlotLines] = c[ImGuiCol_TextDisabled];
    c[ImGuiCol_PlotLinesHovered] = c[ImGuiCol_CheckMark];
    c[ImGuiCol_PlotHistogram] = grab;
    c[ImGuiCol_PlotHistogramHovered] = c[ImGuiCol_SliderGrabActive];
    c[ImGuiCol_TextLink] = c[ImGuiCol_CheckMark];
    c[ImGuiCol_TextSelectedBg] = faded(grab, 0.35f);
    c[ImGuiCol_DragDropTarget] = faded(c[ImGuiCol_CheckMark], 0.90f);
    c[ImGuiCol_NavCursor] = c[ImGuiCol_SliderGrabActive];
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0.02f, 0.025f, 0.03f, 0.60f);

    // Multiplies the sizes in place, including those left at ImGui's defaults: at scale 1.5 the
    // padding of 24 by 22 becomes 36 by 33. A second call would scale the untouched defaults
    // again.
    style.ScaleAllSizes(scale);
}

void tightenForLargerText(float scale) {
    ImGuiStyle& style = ImGui::GetStyle();
    // ScaleAllSizes has already run, so scale is applied by hand here. At 1.5 the vertical window
    // padding drops from 33 to 21; horizontal values stay. Plain assignment means repeated calls
    // don't add up.
    style.WindowPadding.y = 14.0f * scale;
    style.FramePadding.y = 6.0f * scale;
    style.ItemSpacing.y = 8.0f * scale;
}

} // namespace launcher
