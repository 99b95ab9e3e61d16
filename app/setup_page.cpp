#include "setup_page.hpp"

#include "frame.hpp"
#include "ui/combo_width.hpp"
#include "ui/file_browser.hpp"
#include "ui/focus_watch.hpp"
#include "ui/gamepad.hpp"
#include "ui/translate.hpp"

#include <SDL3/SDL_dialog.h>
#include <algorithm>
#include <chrono>
#include <cstring>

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

// The names come from acceptedDisc, so that the list and the check agree.
std::string acceptedImages() {
    return fillIn(_("Accepted images:\n"
                    "  - %1$s, %2$s\n"
                    "  - %1$s with the UNDUB v1.0 patch applied"),
                  {acceptedDisc.title, acceptedDisc.serial});
}
constexpr char const* biosNote = N_("Leave blank to use bundled OpenBIOS. Existing saves are not removed.");

// While a path is being typed, the look waits for a pause this long.
constexpr std::chrono::milliseconds typingPause{250};

// A state mark drawn at the start of the line, in the line's colour, with
// the text after it: a filled dot for ready, a ring for a note or a check
// under way, a triangle for a warning, a crossed dot for a refusal.
void checkLine(DiscState state, bool checking, char const* text) {
    float const size = ImGui::GetFontSize();
    ImVec2 const at = ImGui::GetCursorScreenPos();
    ImVec2 const centre(at.x + size * 0.5f, at.y + size * 0.55f);
    float const r = size * 0.32f;
    ImDrawList* const draw = ImGui::GetWindowDrawList();
    ImU32 const grey = ImGui::GetColorU32(ImGuiCol_TextDisabled);
    ImU32 const green = IM_COL32(96, 196, 112, 255);
    ImU32 const amber = IM_COL32(232, 176, 64, 255);
    ImU32 const red = IM_COL32(232, 88, 80, 255);
    if (checking) {
        draw->AddCircle(centre, r, grey, 0, size * 0.1f);
    } else if (state == DiscState::ready) {
        draw->AddCircleFilled(centre, r, green);
    } else if (state == DiscState::note) {
        draw->AddCircle(centre, r, grey, 0, size * 0.12f);
    } else if (state == DiscState::warning) {
        draw->AddTriangleFilled(ImVec2(centre.x, centre.y - r * 1.1f), ImVec2(centre.x + r * 1.1f, centre.y + r * 0.9f),
                                ImVec2(centre.x - r * 1.1f, centre.y + r * 0.9f), amber);
    } else {
        draw->AddCircleFilled(centre, r, red);
        float const k = r * 0.5f;
        ImU32 const back = ImGui::GetColorU32(ImGuiCol_WindowBg);
        draw->AddLine(ImVec2(centre.x - k, centre.y - k), ImVec2(centre.x + k, centre.y + k), back, size * 0.1f);
        draw->AddLine(ImVec2(centre.x - k, centre.y + k), ImVec2(centre.x + k, centre.y - k), back, size * 0.1f);
    }
    ImGui::Dummy(ImVec2(size, size));
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    if (checking) {
        textDisabledWrapped(text);
    } else {
        textWrapped(text);
    }
}

// The field's line, when its path was looked at or is being looked at; the
// reason when it refuses the file.
std::optional<std::string> drawCheckLine(DiscCheckWorker* check, DiscField field, char const* path) {
    if (check == nullptr) return std::nullopt;
    auto const shown = check->shown(field, path);
    if (!shown) return std::nullopt;
    checkLine(shown->line.state, shown->checking,
              shown->checking
                  ? (field == DiscField::disc ? _("Looking at the disc image...") : _("Looking at the BIOS..."))
                  : shown->line.text.c_str());
    if (!shown->checking && shown->line.state == DiscState::refused) return shown->line.text;
    return std::nullopt;
}

} // namespace

void requestDiscCheck(DiscCheckWorker& check, DiscField field, char const* path, bool typed) {
    // A paste changes more than one character at once: no need to wait.
    std::size_t const before = check.requested(field).size();
    std::size_t const now = std::strlen(path);
    bool const oneKey = now + 1 == before || before + 1 == now;
    check.request(field, path, typed && oneKey ? typingPause : std::chrono::milliseconds(0));
}

std::vector<std::string> setupArguments(SetupForm const& form) {
    std::vector<std::string> arguments{"setup", "--disc", form.discPath.data()};
    if (form.biosPath[0] != '\0') {
        arguments.emplace_back("--bios");
        arguments.emplace_back(form.biosPath.data());
    }
    return arguments;
}

std::optional<std::vector<std::string>> drawSetupPage(PageContext const& context, SetupForm& form, SDL_Window* window,
                                                      DiscCheckWorker* check) {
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
        textDisabledWrapped(acceptedImages().c_str());
    }
    ImGui::Spacing();

    // The field leaves room for "Browse" as long as the language makes it.
    ImGuiStyle const& style = ImGui::GetStyle();
    float const fieldWidth = std::min(
        context.pathFieldWidth, -(ImGui::CalcTextSize(_("Browse")).x + style.FramePadding.x * 2 + style.ItemSpacing.x));
    fieldLabel(_("Disc image"));
    ImGui::SetNextItemWidth(fieldWidth);
    if (ImGui::InputText("##Disc path", form.discPath.data(), form.discPath.size()) && check != nullptr)
        requestDiscCheck(*check, DiscField::disc, form.discPath.data(), true);
    describeLastItem(WidgetKind::textField, form.discPath.data(), _("Disc image"));
    padTypesIntoLastItem();
    ImGui::SameLine();
    if (ImGui::Button((std::string(_("Browse")) + "##disc").c_str()))
        browseForFile(context, form, form.discResult, window, discFilters(), 1,
                      {_("Choose the disc image"), discFilters()[0].pattern, form.discPath.data()});
    std::optional<std::string> refusal = drawCheckLine(check, DiscField::disc, form.discPath.data());

    fieldLabel(_("BIOS (optional)"));
    ImGui::SetNextItemWidth(fieldWidth);
    if (ImGui::InputText("##BIOS path", form.biosPath.data(), form.biosPath.size()) && check != nullptr)
        requestDiscCheck(*check, DiscField::bios, form.biosPath.data(), true);
    describeLastItem(WidgetKind::textField, form.biosPath.data(), _("BIOS (optional)"));
    padTypesIntoLastItem();
    ImGui::SameLine();
    // The system dialog offers every file; the launcher's lists the names
    // BIOS dumps go by first, and shows the rest on request.
    if (ImGui::Button((std::string(_("Browse")) + "##bios").c_str()))
        browseForFile(context, form, form.biosResult, window, nullptr, 0,
                      {_("Choose the BIOS image"), "bin;rom", form.biosPath.data()});
    std::optional<std::string> const biosRefusal = drawCheckLine(check, DiscField::bios, form.biosPath.data());
    if (!refusal && biosRefusal) refusal = biosRefusal;

    if (!crowded) textDisabledWrapped(_(biosNote));

    ImGui::BeginDisabled(form.discPath[0] == '\0' || refusal.has_value());
    // One id under both labels, so the focus stays on the button as it is
    // renamed when the install ends.
    std::string const installLabel =
        std::string(context.buildReady ? _("Rebuild game") : _("Install game")) + "###install";
    bool const clicked = ImGui::Button(
        installLabel.c_str(),
        ImVec2(buttonWidth({_("Install game"), _("Rebuild game")}, context.bigButtonWidth), context.bigButtonHeight));
    if (context.focusMainControl) padFocusLastItem();
    ImGui::EndDisabled();
    if (refusal) {
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", refusal->c_str());
        textDisabledWrapped(fillIn(_("Setup cannot start: %1$s"), {*refusal}).c_str());
    }
    if (crowded) {
        textDisabledWrapped(acceptedImages().c_str());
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
