#include "setup_page.hpp"

#include "frame.hpp"
#include "ui/combo_width.hpp"
#include "ui/file_browser.hpp"
#include "ui/focus_watch.hpp"
#include "ui/gamepad.hpp"
#include "ui/translate.hpp"

#include <SDL3/SDL_dialog.h>
#include <algorithm>

#include <imgui.h>

#include <string>

namespace launcher {

namespace {

// SDL reads the filters until the dialog answers, so they must outlive it;
// a catalogue's texts live as long as the program.
SDL_DialogFileFilter const* discFilters() {
    static SDL_DialogFileFilter const filters[] = {{_("Disc images"), "cue;bin;iso;chd"}};
    return filters;
}

// A label sits close to the field under it, as one unit apart from the rest.
void fieldLabel(char const* text) {
    ImVec2 const spacing = ImGui::GetStyle().ItemSpacing;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing.x, spacing.y / 4.0f));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleVar();
}

constexpr char const* acceptedImages = N_("Accepted images:\n"
                                          "  - Duskmere (USA), DUSK-04172\n"
                                          "  - Duskmere (USA) with the UNDUB v1.0 patch applied");
constexpr char const* biosNote = N_("Leave blank to use bundled OpenBIOS. Existing saves are not removed.");

} // namespace

std::vector<std::string> setupArguments(SetupForm const& form) {
    std::vector<std::string> arguments{"setup", "--disc", form.discPath.data()};
    if (form.biosPath[0] != '\0') {
        arguments.emplace_back("--bios");
        arguments.emplace_back(form.biosPath.data());
    }
    return arguments;
}

std::optional<std::vector<std::string>> drawSetupPage(PageContext const& context, SetupForm& form, SDL_Window* window) {
    // Where the usual order would leave "Install game" below the fold (large
    // text on a short screen), the list of images and the BIOS note follow
    // the button instead. The verdict is the last frame's: the same items
    // reach the same depth in either order, so it does not swing.
    ImGuiID const crowdedId = ImGui::GetID("##crowded");
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    bool const crowded = storage.GetBool(crowdedId);
    float const visibleBottom = ImGui::GetWindowPos().y + ImGui::GetWindowHeight() - ImGui::GetStyle().WindowPadding.y;
    float const scroll = ImGui::GetScrollY();

    ImGui::TextUnformatted(_("Disc setup"));
    textDisabledWrapped(
        _("Use your Duskmere disc image. Verification and installation run locally, without downloads."));
    if (!crowded) {
        // One block rather than three items: each item adds the item spacing, and
        // in the smallest window that is the room "Install game" needs.
        textDisabledWrapped(_(acceptedImages));
    }
    ImGui::Spacing();

    // The field leaves room for "Browse" as long as the language makes it.
    ImGuiStyle const& style = ImGui::GetStyle();
    float const fieldWidth = std::min(
        context.pathFieldWidth, -(ImGui::CalcTextSize(_("Browse")).x + style.FramePadding.x * 2 + style.ItemSpacing.x));
    fieldLabel(_("Disc image"));
    ImGui::SetNextItemWidth(fieldWidth);
    ImGui::InputText("##Disc path", form.discPath.data(), form.discPath.size());
    describeLastItem(WidgetKind::textField, form.discPath.data(), _("Disc image"));
    padTypesIntoLastItem();
    ImGui::SameLine();
    if (ImGui::Button((std::string(_("Browse")) + "##disc").c_str()))
        browseForFile(context, form, form.discResult, window, discFilters(), 1,
                      {_("Choose the disc image"), discFilters()[0].pattern, form.discPath.data()});

    fieldLabel(_("BIOS (optional)"));
    ImGui::SetNextItemWidth(fieldWidth);
    ImGui::InputText("##BIOS path", form.biosPath.data(), form.biosPath.size());
    describeLastItem(WidgetKind::textField, form.biosPath.data(), _("BIOS (optional)"));
    padTypesIntoLastItem();
    ImGui::SameLine();
    // The system dialog offers every file; the launcher's lists the names
    // BIOS dumps go by first, and shows the rest on request.
    if (ImGui::Button((std::string(_("Browse")) + "##bios").c_str()))
        browseForFile(context, form, form.biosResult, window, nullptr, 0,
                      {_("Choose the BIOS image"), "bin;rom", form.biosPath.data()});

    if (!crowded) textDisabledWrapped(_(biosNote));

    ImGui::BeginDisabled(form.discPath[0] == '\0');
    // One id under both labels, so the focus stays on the button as it is
    // renamed when the install ends.
    std::string const installLabel =
        std::string(context.buildReady ? _("Rebuild game") : _("Install game")) + "###install";
    bool const clicked = ImGui::Button(
        installLabel.c_str(),
        ImVec2(buttonWidth({_("Install game"), _("Rebuild game")}, context.bigButtonWidth), context.bigButtonHeight));
    if (context.focusMainControl) padFocusLastItem();
    ImGui::EndDisabled();
    if (crowded) {
        textDisabledWrapped(_(acceptedImages));
        textDisabledWrapped(_(biosNote));
    }
    // The button's bottom in the usual order: that of the last item above, here.
    float const usualButtonBottom = ImGui::GetItemRectMax().y + scroll;
    textDisabledWrapped(_("Setup progress and detailed errors are recorded in launcher-actions.log."));
    storage.SetBool(crowdedId, usualButtonBottom > visibleBottom + 0.5f);

    if (!clicked) return std::nullopt;
    return setupArguments(form);
}

} // namespace launcher
