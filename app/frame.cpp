#include "frame.hpp"

#include "ui/gamepad.hpp"

#include <imgui.h>

namespace launcher {

namespace {

// With a pad the d-pad crosses from the navigation into the page and back;
// otherwise each child keeps its own focus, as keyboard users know it.
ImGuiChildFlags padChildFlags(PageContext const& context) {
    return context.padInput ? ImGuiChildFlags_NavFlattened : ImGuiChildFlags_None;
}

} // namespace

void beginLauncherWindow() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("Launcher", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground);
    // The frame loop clears to the window's background colour, so filling it
    // again would only shade every pixel twice, which software renderers pay
    // for in every frame. Without its background ImGui leaves out the border.
    ImGuiStyle const& style = ImGui::GetStyle();
    if (style.WindowBorderSize > 0.0f) {
        ImVec2 const pos = ImGui::GetWindowPos();
        ImVec2 const size = ImGui::GetWindowSize();
        ImDrawList* const drawList = ImGui::GetWindowDrawList();
        drawList->PushClipRectFullScreen();
        drawList->AddRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), ImGui::GetColorU32(ImGuiCol_Border),
                          style.WindowRounding, 0, style.WindowBorderSize);
        drawList->PopClipRect();
    }
}

void drawHeader() {
    ImGui::TextUnformatted("DUSKMERE");
    ImGui::SameLine();
    ImGui::TextDisabled("%s", " /  PC EDITION");
    ImGui::Spacing();
    ImGui::Separator();
}

void drawNavigation(LoopState& state, PageContext const& context) {
    ImGui::BeginChild("Navigation", ImVec2(context.navigationWidth, context.navigationHeight), padChildFlags(context));
    // Entries are taller than their text; the label sits in the middle of its highlight.
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.0f, 0.5f));
    for (int i = 0; i < static_cast<int>(pageLabels.size()); ++i) {
        if (ImGui::Selectable(pageLabels[static_cast<std::size_t>(i)], state.page == i, ImGuiSelectableFlags_None,
                              ImVec2(0, context.navigationEntryHeight)))
            state.page = i;
    }
    ImGui::PopStyleVar();
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    textDisabledWrapped(state.buildReady ? "Game installed" : "Setup required");
    if (state.dirty) textDisabledWrapped("Unsaved changes");
    ImGui::EndChild();
}

void beginContent(PageContext const& context, bool inert, bool pageChanged) {
    ImGui::SameLine();
    // All pages share one scrolling child; without this a page would open
    // scrolled as far down as the page shown before it.
    if (pageChanged) ImGui::SetNextWindowScroll(ImVec2(0, 0));
    ImGui::BeginChild("Content", ImVec2(context.contentWidth, context.contentHeight),
                      ImGuiChildFlags_Borders | padChildFlags(context));
    if (context.focusFirstControl) focusFirstControl();
    if (inert) ImGui::BeginDisabled();
}

void endContent(bool inert) {
    if (inert) ImGui::EndDisabled();
    ImGui::EndChild();
}

std::string busyText(char const* busyLabel, double seconds) {
    static constexpr char const* dots[] = {".  ", ".. ", "..."};
    return std::string(busyLabel) + dots[static_cast<int>(seconds * 3.0) % 3];
}

bool drawFooter(LoopState const& state, char const* busyLabel, bool saveEnabled) {
    ImGui::Separator();
    ImGui::BeginDisabled(!saveEnabled);
    bool const save = ImGui::Button("Save settings");
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginChild("Status", ImVec2(0, 0), ImGuiChildFlags_None);
    if (busyLabel != nullptr) {
        ImGui::TextUnformatted(busyText(busyLabel, ImGui::GetTime()).c_str());
    } else if (!state.notice.empty()) {
        ImGui::TextWrapped("%s", state.notice.c_str());
    } else {
        textDisabledWrapped("Settings save automatically when you press Play.");
    }
    ImGui::EndChild();
    return save;
}

void endLauncherWindow() { ImGui::End(); }

} // namespace launcher
