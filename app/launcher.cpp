#include "launcher.hpp"

#include "cheats/cheats_page.hpp"
#include "game_mode.hpp"
#include "input/controls_page.hpp"
#include "play_page.hpp"
#include "settings/audio_page.hpp"
#include "settings/graphics_page.hpp"
#include "setup_page.hpp"
#include "ui/file_browser.hpp"
#include "ui/gamepad.hpp"
#include "ui/translate.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <exception>
#include <utility>

namespace launcher {

Launcher::Launcher(std::string workspacePath, ActionRunner& actionRunner, SetupProgress& setupProgress,
                   CoverImage const& coverImage, SDL_Window* parent, PageContext pageContext)
    : discCheck(acceptedDisc, workspacePath), workspace(std::move(workspacePath)), context(pageContext),
      runner(actionRunner), progress(setupProgress), cover(coverImage), window(parent) {
    state.uiScale = context.uiScale;
}

void Launcher::adopt(StartupState const& startup) {
    state.notice = startup.notice;
    state.preferencesLoaded = startup.preferencesLoaded;
    state.buildReady = startup.buildReady;
    state.page = startup.page;
    state.dirty = false;
    otherLauncher = startup.otherLauncher;
    base = stores;
}

void Launcher::beginFrame() {
    running = true;
    closeRequested = false;
    askCancelSetup = false;
}

bool Launcher::handleEvent(SDL_Event const& event) {
    if (wakeEventType != 0 && event.type == wakeEventType) {
        progressDue = true;
        return false;
    }
    if (event.type == SDL_EVENT_QUIT || event.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) {
        if (event.type == SDL_EVENT_QUIT)
            quitSignal();
        else
            closeRequest(false);
        return false;
    }
    followPadInHand(event, context.pad);
    if (event.type == SDL_EVENT_KEY_DOWN && capture.armed()) {
        bool changed = false;
        capture.keyDown(
            stores.keyboard,
            {SDL_GetScancodeName(event.key.scancode), event.key.repeat, event.key.scancode == SDL_SCANCODE_ESCAPE},
            changed);
        markChanged(changed);
        return false;
    }
    if (togglesFullscreen(event) && toggleFullscreen) toggleFullscreen();
    return true;
}

void Launcher::markChanged(bool changed) {
    if (!changed) return;
    state.dirty = true;
    // A capture armed before a save may end while it runs; that key is not in
    // the copy being written, so the save must not count it as saved.
    if (runner.isBusy()) changedDuringAction = true;
}

void Launcher::closeRequest(bool quit) {
    cancelFileBrowser(form, state.notice);
    // A dialog still owes its answer to a slot that must outlive it.
    if (form.openDialogs > 0) return;
    if (runner.isBusy()) {
        // A game or a save is never cut off; a setup may be, as the player
        // can run it again.
        if (runner.action() != "setup") return;
        if (quit || runner.cancelling()) {
            runner.cancel();
            closeAfterCancel = true;
        } else {
            askCancelSetup = true;
        }
        return;
    }
    // The field's text reaches its store only when its edit ends; end it
    // first, as Enter would, so that the close rules see the typed value.
    if (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput) {
        commitBeforeClose = true;
        return;
    }
    closeIfSaved();
}

void Launcher::closeIfSaved() {
    if (state.dirty)
        closeRequested = true;
    else
        running = false;
}

void Launcher::beforeFrame() {
    collectCompletion();
    snapshotBusy = runner.isBusy();
    snapshotAction = runner.action();
    context.busy = snapshotBusy;
    context.buildReady = state.buildReady;
    context.preferencesLoaded = state.preferencesLoaded;

    settleQuitSignal();
    // With a disc chosen, installing is what is left to do.
    if (form.apply(form.discResult, form.discPath, state.notice)) {
        discChosen = true;
        requestDiscCheck(discCheck, DiscField::disc, form.discPath.data(), false);
    }
    if (form.apply(form.biosResult, form.biosPath, state.notice))
        requestDiscCheck(discCheck, DiscField::bios, form.biosPath.data(), false);
    importChosenCheatFile();

    if (snapshotBusy && snapshotAction == "setup") {
        std::uint64_t const before = progress.lastPoll;
        progress.poll();
        if (progress.lastPoll != before) progressDue = false;
    } else {
        progressDue = false;
    }
}

int Launcher::msUntilProgressPoll(std::uint64_t nowMs) const {
    // The unanswered question after a signal ends on time, however still the window.
    if (asked && quitSignals > 0) {
        std::uint64_t const due = askedAt + signalAnswerMs;
        return due > nowMs ? static_cast<int>(due - nowMs) : 1;
    }
    if (!progressDue) return -1;
    std::uint64_t const due = progress.lastPoll + 301;
    return due > nowMs ? static_cast<int>(due - nowMs) : 1;
}

void Launcher::collectCompletion() {
    auto const completion = runner.takeCompletion();
    if (!completion) return;
    bool const ok = completion->status == 0;
    bool const setup = completion->actionName == "setup";
    // Written is saved, even when the game that followed failed.
    if ((ok || completion->saved) && !setup) state.dirty = changedDuringAction;
    bool const closeNow = closeAfterSave && ok && !changedDuringAction;
    changedDuringAction = false;
    if (completion->buildReady) state.buildReady = *completion->buildReady;
    if (completion->files) adoptFiles(*completion->files);
    state.notice = completion->message;
    if (state.notice.empty()) state.notice = ok ? N_("Done") : N_("Action failed");
    if (!ok && setup) state.notice += "\nSetup details: " + workspace + "/launcher-actions.log";
    if (closeNow) running = false;
    closeAfterSave = false;
    if (closeAfterCancel && setup) {
        closeAfterCancel = false;
        closeIfSaved();
    }
}

void Launcher::adoptFiles(Stores const& files) {
    // Edits made while the action ran are not in what it wrote: they stay,
    // merged over what the files hold, and everything else shows the files.
    stores = merge(sent, stores, files);
    base = files;
    sent = Stores{};
}

void Launcher::importChosenCheatFile() {
    std::string const path = form.takeCheatFile(state.notice);
    if (path.empty()) return;
    try {
        Cheats imported = importCheats(path);
        std::size_t const count = imported.entries.size();
        stores.cheats = std::move(imported);
        state.notice = "Imported " + std::to_string(count) + " cheats. Tick the ones to use.";
        markChanged(true);
    } catch (std::exception const& e) {
        state.notice = e.what();
    }
}

void Launcher::startAction(std::string const& action, std::vector<std::string> arguments) {
    // Starting over a running action would wait for it on this thread and
    // lose its result; the controls are disabled then, this is the backstop.
    if (runner.isBusy() || otherLauncher) return;
    if (action == "setup") {
        progress.restart();
        if (ImGui::GetCurrentContext() != nullptr) setupStartedAt = ImGui::GetTime();
    }
    sent = stores;
    runner.start(action, stores.settings, stores.bindings, stores.keyboard, stores.cheats, std::move(arguments), &base);
    // A quick action may end before any frame sees it busy.
    actionUnderway = true;
}

std::string Launcher::busyLabel() const {
    if (snapshotAction == "play") return N_("Game running");
    if (snapshotAction == "setup") return runner.cancelling() ? N_("Cancelling setup") : progress.stage;
    return N_("Saving");
}

BusyStatus Launcher::busyStatus() const {
    BusyStatus status;
    status.label = busyLabel();
    status.ellipsisTime = ellipsisTime;
    status.setup = snapshotAction == "setup";
    if (status.setup) {
        status.fraction = stageFraction(progress.stage);
        status.elapsedSeconds = ellipsisTime - setupStartedAt;
        status.cancelling = runner.cancelling();
    }
    return status;
}

bool Launcher::animating() const {
    return focused && snapshotBusy && snapshotAction == "setup" && stageFraction(progress.stage) < 0.0f;
}

bool Launcher::saveEnabled() const {
    return form.openDialogs == 0 && !snapshotBusy && state.preferencesLoaded && state.dirty;
}

void Launcher::drawPage() {
    bool changed = false;
    switch (state.page) {
    case 0:
        if (drawPlayPage(context, cover, stores.settings)) startAction("play", {});
        break;
    case 1:
        drawGraphicsPage(context, stores.settings, changed);
        break;
    case 2:
        drawAudioPage(context, stores.settings, changed);
        break;
    case 3:
        drawControlsPage(context, stores.keyboard, stores.bindings, stores.settings, capture, changed);
        break;
    case 4:
        drawCheatsPage(context, stores.cheats, form, window, workspace, state.notice, changed);
        break;
    case 5:
        // A setup rewrites the build; in a workspace another launcher owns
        // it would change the files under that one.
        ImGui::BeginDisabled(otherLauncher);
        if (auto arguments = drawSetupPage(context, form, window, &discCheck))
            startAction("setup", std::move(*arguments));
        ImGui::EndDisabled();
        break;
    default:
        break;
    }
    markChanged(changed);
}

void Launcher::handlePadButtons() {
    steerPadNavigation();
    bool const before = context.padInput;
    context.padInput = padUsedLast(context.padInput);
    // Picked up with nothing focused yet (the launcher just opened, say): the
    // page's first control, not the window's corner, is where the pad starts.
    padPickedUp = context.padInput && !before && nothingFocused();
    bool const popupBefore = std::exchange(popupShown, ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId));
    backToNavigation = context.padInput && !capture.armed() && padBackToNavigation(popupBefore);
    padLeavesTextField();
    // A combo's list or the modal has the pad's attention; B closes those.
    if (popupShown) return;
    if (capture.armed() && ImGui::IsKeyPressed(static_cast<ImGuiKey>(padBackKey()), false)) capture.cancel();
    int const pages = static_cast<int>(pageLabels.size());
    if (padPressed(ImGuiKey_GamepadL1)) state.page = (state.page + pages - 1) % pages;
    if (padPressed(ImGuiKey_GamepadR1)) state.page = (state.page + 1) % pages;
    // What "Save settings" would do, from any page: the button sits below
    // the longest page, many steps of the d-pad away.
    if (saveEnabled() && padTakeY()) startAction("save", {});
    // What "Play game" would do, from any page, while it is enabled.
    if (padPressed(ImGuiKey_GamepadStart) && state.preferencesLoaded && state.buildReady && !inert())
        startAction("play", {});
}

void Launcher::draw() {
    handlePadButtons();
    if (focused) ellipsisTime = ImGui::GetTime();
    // Ends the edit as Enter would: the field hands its text over when it
    // is drawn below, and the page marks the change.
    if (commitBeforeClose) ImGui::ClearActiveID();
    beginLauncherWindow();
    drawHeader();
    BusyStatus const status = snapshotBusy ? busyStatus() : BusyStatus{};
    BusyStatus const* const busy = snapshotBusy ? &status : nullptr;
    // A long stage takes the lines it needs from the content's height, and
    // the pad's hints a line above the footer.
    // The pages draw with the launcher's own context, the frame's parts with this frame's copy.
    bool const actionEnded = std::exchange(actionUnderway, snapshotBusy) && !snapshotBusy;
    context.focusMainControl = context.padInput && (actionEnded || std::exchange(discChosen, false));
    PageContext frameContext = context;
    float const hints = context.padInput ? padHintsHeight() : 0.0f;
    frameContext.navigationHeight = frameContext.contentHeight = -(footerHeight(busy, -context.contentHeight) + hints);
    frameContext.focusNavigation = backToNavigation;
    drawNavigation(state, frameContext);
    bool const contentInert = inert();
    frameContext.focusFirstControl = context.padInput && (state.page != pageShown || padPickedUp || padStepsIntoPage());
    beginContent(frameContext, contentInert, state.page != pageShown);
    pageShown = state.page;
    if (state.page != 3) capture.otherPageShown();
    drawPage();
    endContent(contentInert);
    if (commitBeforeClose) {
        commitBeforeClose = false;
        if (!runner.isBusy()) closeIfSaved();
    }
    if (context.padInput)
        drawPadHints(context.pad, state.preferencesLoaded && state.buildReady && !contentInert, saveEnabled());
    FooterClicks const clicks = drawFooter(state, busy, saveEnabled());
    if (clicks.save) startAction("save", {});
    if (clicks.cancel) runner.cancel();
    endLauncherWindow();
    drawFileBrowser(context, form);
    drawCancelSetupQuestion();
    drawUnsavedChanges();
    drawRestoreQuestion();
    drawStrayQuestion();
}

void Launcher::drawCancelSetupQuestion() {
    if (askCancelSetup) {
        // The setup may have ended between the request and this frame.
        if (snapshotBusy)
            ImGui::OpenPopup(_(cancelSetupTitle));
        else
            closeRequest(false);
    }
    if (!ImGui::BeginPopupModal(_(cancelSetupTitle), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    if (!snapshotBusy) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::TextUnformatted(_("The setup is still running. You can run it again later."));
    if (ImGui::Button(_("Cancel setup and close"))) {
        runner.cancel();
        closeAfterCancel = true;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button(_("Keep installing"))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void Launcher::drawUnsavedChanges() {
    if (closeRequested) ImGui::OpenPopup(_(unsavedChangesTitle));
    if (!ImGui::BeginPopupModal(_(unsavedChangesTitle), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::TextUnformatted(_("Save your settings before closing?"));
    if (ImGui::Button(_("Save and close"))) {
        startAction("save", {});
        closeAfterSave = true;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button(_("Discard"))) {
        running = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button(_("Cancel")) || ImGui::IsKeyPressed(static_cast<ImGuiKey>(padBackKey()), false)) {
        // An answer: the player stays, whatever signal asked.
        quitSignals = 0;
        asked = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace launcher
