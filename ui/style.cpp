#include "style.hpp"

#include <imgui.h>

namespace launcher {

void styleLauncher(float scale) {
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

    style.ScaleAllSizes(scale);
}

} // namespace launcher
