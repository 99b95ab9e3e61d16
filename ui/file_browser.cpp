#include "file_browser.hpp"

#include "focus_watch.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace launcher {

namespace {

// The folder's path as far as it fits, cut at the start: the end names
// where the player is.
void folderLine(std::string const& folder) {
    float const room = ImGui::GetContentRegionAvail().x;
    std::string shown = folder;
    if (ImGui::CalcTextSize(shown.c_str()).x > room) {
        std::size_t cut = 0;
        while (cut < folder.size() && ImGui::CalcTextSize(("..." + folder.substr(cut)).c_str()).x > room) ++cut;
        shown = "..." + folder.substr(cut);
    }
    ImGui::TextDisabled("%s", shown.c_str());
}

char const* kindSuffix(DirectoryEntry const& entry) {
    if (entry.kind == EntryKind::folder) return "/";
    return "";
}

// The list of the folder's entries; the index whose row was pressed, or -1.
long drawEntries(FileBrowserState& browser, float rowHeight) {
    std::vector<DirectoryEntry> const& entries = browser.listing().entries;
    long pressed = -1;
    if (browser.reading()) {
        // A hung mount may never answer: B, Cancel and the places stay usable.
        ImGui::TextDisabled("%s", fillIn(_("Reading %1$s…"), {browser.readingFolder()}).c_str());
        return pressed;
    }
    if (entries.empty()) {
        ImGui::TextDisabled("%s", browser.showingAll() ? _("This folder is empty.")
                                                       : _("Nothing here to choose. Show all files to see the rest."));
        return pressed;
    }
    // Rows are told apart by their folder too: a row of the folder left must
    // not pass its focus to the row at its place in the next.
    ImGui::PushID(browser.listing().folder.c_str());
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(entries.size()), rowHeight + ImGui::GetStyle().ItemSpacing.y);
    // The row to be focused must be drawn even when scrolled away.
    if (browser.focusPending) clipper.IncludeItemByIndex(static_cast<int>(browser.selected));
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            auto const i = static_cast<std::size_t>(row);
            DirectoryEntry const& entry = entries[i];
            ImGui::PushID(row);
            float const x = ImGui::GetCursorPosX();
            if (ImGui::Selectable("##entry", i == browser.selected, ImGuiSelectableFlags_AllowOverlap,
                                  ImVec2(0, rowHeight)))
                pressed = row;
            if (ImGui::IsItemFocused() && !browser.focusPending) browser.selected = i;
            if (browser.focusPending && i == browser.selected) {
                ImGui::FocusItem();
                ImGui::SetNavCursorVisible(true);
                ImGui::GetCurrentContext()->NavHighlightItemUnderNav = true;
                browser.focusPending = false;
            }
            bool const usable = entry.problem.empty();
            describeLastItem(WidgetKind::option, {},
                             (entry.name + kindSuffix(entry) + (usable ? "" : ", " + entry.problem)).c_str());
            ImGui::SameLine(x + ImGui::GetStyle().FramePadding.x);
            ImGui::AlignTextToFramePadding();
            if (usable) {
                ImGui::Text("%s%s", entry.name.c_str(), kindSuffix(entry));
            } else {
                ImGui::TextDisabled("%s%s", entry.name.c_str(), kindSuffix(entry));
            }
            if (!usable) {
                ImGui::SameLine();
                ImGui::TextDisabled("- %s", entry.problem.c_str());
            }
            ImGui::PopID();
        }
    }
    ImGui::PopID();
    return pressed;
}

} // namespace

void browseForFile(PageContext const& context, SetupForm& form, BrowseResult& result, SDL_Window* window,
                   SDL_DialogFileFilter const* filters, int filterCount, BrowseRequest const& request) {
    if (!context.padInput && !context.gameMode) {
        showOpenDialog(form, result, window, filters, filterCount);
        return;
    }
    ++form.openDialogs;
    form.browser.open(result, request.title, request.patterns, request.currentValue);
}

void cancelFileBrowser(SetupForm& form, std::string& notice) {
    if (!form.browser.isOpen()) return;
    form.browser.cancel();
    form.apply(form.discResult, form.discPath, notice);
    form.apply(form.biosResult, form.biosPath, notice);
    form.takeCheatFile(notice);
}

void drawFileBrowser(PageContext const& context, SetupForm& form) {
    FileBrowserState& browser = form.browser;
    bool const popupOpen = ImGui::IsPopupOpen(fileBrowserTitle);
    if (!browser.isOpen() && !popupOpen) return;
    if (browser.isOpen() && !popupOpen) ImGui::OpenPopup(fileBrowserTitle);

    float const s = context.uiScale;
    ImGuiViewport const* viewport = ImGui::GetMainViewport();
    float const margin = 12.0f * s;
    ImVec2 const size(std::min(viewport->WorkSize.x - 2 * margin, 1000.0f * s), viewport->WorkSize.y - 2 * margin);
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    if (!ImGui::BeginPopupModal(fileBrowserTitle, nullptr,
                                ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings))
        return;
    if (!browser.isOpen()) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    browser.poll();

    // The pad's own keys first, so that a B that goes up is not also taken
    // as the move out of the list.
    bool const typing = ImGui::GetIO().WantTextInput;
    if (!typing && ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false)) browser.goUp();
    if (!typing && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) browser.cancel();

    ImGui::TextUnformatted(browser.title().c_str());
    folderLine(browser.reading() ? browser.readingFolder() : browser.listing().folder);
    if (!browser.reading()) describePlace(browser.listing().folder, browser.listing().entries.size());

    ImGuiStyle const& style = ImGui::GetStyle();
    float const rowHeight = ImGui::GetFrameHeight();
    float const below = 2 * ImGui::GetFrameHeightWithSpacing() + ImGui::GetTextLineHeightWithSpacing();
    float const listHeight = std::max(ImGui::GetContentRegionAvail().y - below, rowHeight * 3);
    float const placesWidth = std::min(200.0f * s, ImGui::GetContentRegionAvail().x * 0.3f);

    // LB and RB step a page of rows, as far as the list shows at once.
    auto const page = static_cast<std::size_t>(std::max(1.0f, listHeight / (rowHeight + style.ItemSpacing.y) - 1));
    std::size_t const count = browser.reading() ? 0 : browser.listing().entries.size();
    if (count > 0 && ImGui::IsKeyPressed(ImGuiKey_GamepadL1)) {
        browser.selected = browser.selected > page ? browser.selected - page : 0;
        browser.focusPending = true;
    }
    if (count > 0 && ImGui::IsKeyPressed(ImGuiKey_GamepadR1)) {
        browser.selected = std::min(browser.selected + page, count - 1);
        browser.focusPending = true;
    }

    std::string jumpTo;
    ImGui::BeginChild("##places", ImVec2(placesWidth, listHeight), ImGuiChildFlags_Borders);
    for (Place const& place : browser.places()) {
        ImGui::PushID(place.folder.c_str());
        if (ImGui::Button(place.label.c_str(), ImVec2(-1, 0))) jumpTo = place.folder;
        ImGui::SetItemTooltip("%s", place.folder.c_str());
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("##entries", ImVec2(0, listHeight), ImGuiChildFlags_Borders);
    long const pressed = drawEntries(browser, rowHeight);
    ImGui::EndChild();

    bool all = browser.showingAll();
    if (ImGui::Checkbox(_("Show all files"), &all)) browser.setShowAll(all);
    ImGui::SameLine();
    bool const cancelled = ImGui::Button(_("Cancel"));
    // Why the last press did nothing; a line of its own, cut to fit.
    ImGui::TextDisabled("%s", browser.message.c_str());
    ImGui::TextDisabled("%s", browserHintsText(context.pad).c_str());

    // Acted on after drawing: each of these may read another folder.
    if (!jumpTo.empty()) browser.enter(jumpTo);
    if (pressed >= 0) browser.activate(static_cast<std::size_t>(pressed));
    if (cancelled) browser.cancel();
    if (!browser.isOpen()) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace launcher
