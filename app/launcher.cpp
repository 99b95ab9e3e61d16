#include "launcher.hpp"

#include "cheats/cheats_page.hpp"
#include "game_mode.hpp"
#include "input/controls_page.hpp"
#include "play_page.hpp"
#include "recovery.hpp"
#include "settings/audio_page.hpp"
#include "settings/graphics_page.hpp"
#include "setup_page.hpp"
#include "ui/file_browser.hpp"
#include "ui/gamepad.hpp"
#include "ui/translate.hpp"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_log.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_timer.h>

#include <exception>
#include <optional>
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

void Launcher::beginFrame() {}

bool Launcher::handleEvent(SDL_Event const& event) {
    if (wakeEventType != 0 && event.type == wakeEventType) {
        progressDue = true;
        return false;
    }
    if (event.type == SDL_EVENT_QUIT || event.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) {
        if (event.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED)
            closeRequest();
        else if (displayGone && displayGone())
            displayLost();
        else
            quitSignal();
        return false;
    }
    if (speechToggle(event)) {
        setSpeech(!speaking(), true);
        return false;
    }
    followPadInHand(event, context.pad);
    // A key pressed while a question is open is the question's; binding it
    // behind the dialog would change the keys unseen. The capture waits on.
    if (event.type == SDL_EVENT_KEY_DOWN && capture.armed() && !modalOwnsKeys()) {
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

bool Launcher::speechToggle(SDL_Event const& event) const {
    if (event.type == SDL_EVENT_KEY_DOWN)
        return !event.key.repeat && event.key.key == SDLK_S && (event.key.mod & SDL_KMOD_CTRL) != 0 &&
               (event.key.mod & SDL_KMOD_ALT) != 0;
    if (event.type != SDL_EVENT_GAMEPAD_BUTTON_DOWN) return false;
    // Both sticks pressed in: no page uses either, and no one presses the
    // two together by chance.
    int other = -1;
    if (event.gbutton.button == SDL_GAMEPAD_BUTTON_LEFT_STICK) other = SDL_GAMEPAD_BUTTON_RIGHT_STICK;
    if (event.gbutton.button == SDL_GAMEPAD_BUTTON_RIGHT_STICK) other = SDL_GAMEPAD_BUTTON_LEFT_STICK;
    if (other < 0) return false;
    SDL_Gamepad* const pad = SDL_GetGamepadFromID(event.gbutton.which);
    return pad != nullptr && SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(other));
}

void Launcher::setSpeech(bool on, bool keep) {
    if (on && voice == nullptr && !voiceTried && openVoice) {
        voiceTried = true;
        std::string whySilent;
        voice = openVoice(whySilent);
        if (voice == nullptr) SDL_Log("Speech is on but silent: %s", whySilent.c_str());
    }
    // Said by the voice being left, before it falls silent.
    if (voice != nullptr) {
        voice->hush();
        voice->say(on ? _("Speech on") : _("Speech off"), Urgency::queue);
    }
    preferences.speech = on;
    watch.listen(on);
    narrator.restart();
    if (!keep || preferencesPath.empty()) return;
    try {
        saveLauncherPreferences(preferencesPath, preferences);
    } catch (std::exception const& e) {
        state.notice = e.what();
    }
}

void Launcher::narrate() {
    if (!speaking() || voice == nullptr) return;
    // A page opened by pad gives its first control the focus in the frame
    // after; the page's name waits for it, so both are said as one.
    if (std::exchange(pageNarrated, state.page) != state.page) return;
    SpokenScene scene;
    scene.page = _(pageLabels[static_cast<std::size_t>(state.page)]);
    scene.focus = watch.focused();
    if (scene.focus.disabled) {
        if (snapshotBusy)
            scene.focus.whyDisabled = _(busyLabel().c_str());
        else if (!state.preferencesLoaded)
            scene.focus.whyDisabled = _("the settings could not be loaded");
        else if (otherLauncher)
            scene.focus.whyDisabled = _("another launcher has this workspace open");
    }
    if (!snapshotBusy) scene.notice = _(state.notice.c_str());
    if (snapshotBusy) scene.busy = _(busyLabel().c_str());
    scene.dialog = watch.dialogOpened();
    scene.place = watch.place();
    narrator.frame(scene, *voice);
}

void Launcher::markChanged(bool changed) {
    if (!changed) return;
    state.dirty = true;
    // A capture armed before a save may end while it runs; that key is not in
    // the copy being written, so the save must not count it as saved.
    if (runner.isBusy()) changedDuringAction = true;
}

void Launcher::closeRequest() {
    // The launcher's own browser holds nothing; it goes as a cancel.
    cancelFileBrowser(form, state.notice);
    apply(flow.closeButton(closeFacts()));
}

bool Launcher::modalOwnsKeys() const {
    if (flow.question() != CloseFlow::Question::none || askRestore || !strays.empty() || form.browser.isOpen())
        return true;
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetTopMostPopupModal() != nullptr;
}

CloseFlow::Facts Launcher::closeFacts() const {
    CloseFlow::Facts facts;
    if (runner.isBusy()) {
        std::string const action = runner.action();
        facts.running = action == "play"    ? CloseFlow::Running::play
                        : action == "setup" ? CloseFlow::Running::setup
                                            : CloseFlow::Running::save;
        facts.setupCancelling = runner.cancelling();
    }
    facts.dirty = state.dirty;
    facts.dialogOpen = form.openDialogs > 0;
    facts.typing = ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
    facts.nowMs = SDL_GetTicks();
    return facts;
}

void Launcher::apply(CloseFlow::Effects const& effects) {
    if (effects.cancelSetup) runner.cancel();
    // A save that cannot start (another launcher owns the workspace) is a
    // failed one: "Save and close" must not wait for it for ever.
    if (effects.startSave && !startAction("save", {})) {
        CloseFlow::Facts facts = closeFacts();
        facts.running = CloseFlow::Running::nothing;
        apply(flow.completion(false, false, facts));
    }
    if (effects.commitTyping) commitBeforeClose = true;
    if (effects.keepRecovery) {
        std::string const failed = keepForRecovery(workspace, base, stores);
        if (!failed.empty()) SDL_Log("Cannot keep the unsaved changes: %s", failed.c_str());
        flow.recoveryWritten(failed.empty());
    }
    if (effects.dropRecovery) dropRecovery(workspace);
}

void Launcher::beforeFrame() {
    collectCompletion();
    snapshotBusy = runner.isBusy();
    snapshotAction = runner.action();
    context.busy = snapshotBusy;
    context.buildReady = state.buildReady;
    context.preferencesLoaded = state.preferencesLoaded;

    apply(flow.settle(closeFacts()));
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
    if (int const deadline = flow.msUntilDeadline(nowMs); deadline >= 0) return deadline;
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
    changedDuringAction = false;
    if (completion->buildReady) state.buildReady = *completion->buildReady;
    if (completion->files) adoptFiles(*completion->files);
    state.notice = _(completion->message.c_str());
    if (state.notice.empty()) state.notice = ok ? _("Done") : _("Action failed");
    if (!ok && setup) state.notice += "\n" + fillIn(_("Setup details: %1$s"), {workspace + "/launcher-actions.log"});
    CloseFlow::Facts facts = closeFacts();
    // The worker may still read as busy for a moment after leaving its result.
    facts.running = CloseFlow::Running::nothing;
    apply(flow.completion(ok, setup, facts));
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
        state.notice = fillIn(translatePlural("Imported %1$s cheats. Tick the ones to use.",
                                              "Imported %1$s cheats. Tick the ones to use.", count),
                              {std::to_string(count)});
        markChanged(true);
    } catch (std::exception const& e) {
        state.notice = e.what();
    }
}

bool Launcher::startAction(std::string const& action, std::vector<std::string> arguments) {
    // Starting over a running action would wait for it on this thread and
    // lose its result; the controls are disabled then, this is the backstop.
    if (runner.isBusy() || otherLauncher) return false;
    if (action == "setup") {
        progress.restart();
        if (ImGui::GetCurrentContext() != nullptr) setupStartedAt = ImGui::GetTime();
    }
    sent = stores;
    runner.start(action, stores.settings, stores.bindings, stores.keyboard, stores.cheats, std::move(arguments), &base);
    // A quick action may end before any frame sees it busy.
    actionUnderway = true;
    return true;
}

std::string Launcher::busyLabel() const {
    if (snapshotAction == "play") return N_("Game running");
    if (snapshotAction == "setup") return runner.cancelling() ? N_("Cancelling setup") : stageCaption(progress.stage);
    return N_("Saving");
}

BusyStatus Launcher::busyStatus() const {
    BusyStatus status;
    status.label = busyLabel();
    status.ellipsisTime = ellipsisTime;
    status.setup = snapshotAction == "setup";
    status.moving = busyTextMoves();
    if (status.setup) {
        status.fraction = stageFraction(progress.stage);
        status.elapsedSeconds = ellipsisTime - setupStartedAt;
        status.cancelling = runner.cancelling();
    }
    return status;
}

bool Launcher::busyTextMoves() const { return focused && !reducedMotion && runner.action() != "play"; }

bool Launcher::animating() const {
    return focused && !reducedMotion && snapshotBusy && snapshotAction == "setup" &&
           stageFraction(progress.stage) < 0.0f;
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
    watch.beginFrame();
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
    if (std::exchange(commitBeforeClose, false)) {
        CloseFlow::Facts facts = closeFacts();
        facts.typing = false;
        apply(flow.committed(facts));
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
    watch.endFrame();
    narrate();
}

void Launcher::drawCancelSetupQuestion() {
    bool const asking = flow.question() == CloseFlow::Question::cancelSetup;
    if (asking && !ImGui::IsPopupOpen(_(cancelSetupTitle))) ImGui::OpenPopup(_(cancelSetupTitle));
    if (!ImGui::BeginPopupModal(_(cancelSetupTitle), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    if (!asking) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::TextUnformatted(_("The setup is still running. You can run it again later."));
    std::optional<CloseFlow::Answer> answer;
    if (ImGui::Button(_("Cancel setup and close"))) answer = CloseFlow::Answer::cancelSetupAndClose;
    ImGui::SameLine();
    if (ImGui::Button(_("Keep installing"))) answer = CloseFlow::Answer::keepInstalling;
    if (answer) {
        apply(flow.answer(*answer, closeFacts()));
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void Launcher::drawUnsavedChanges() {
    bool const asking = flow.question() == CloseFlow::Question::unsavedChanges;
    if (asking && !ImGui::IsPopupOpen(_(unsavedChangesTitle))) ImGui::OpenPopup(_(unsavedChangesTitle));
    if (!ImGui::BeginPopupModal(_(unsavedChangesTitle), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    if (!asking) {
        // Settled without the player: the deadline or a second signal.
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::TextUnformatted(_("Save your settings before closing?"));
    std::optional<CloseFlow::Answer> answer;
    if (ImGui::Button(_("Save and close"))) answer = CloseFlow::Answer::saveAndClose;
    ImGui::SameLine();
    if (ImGui::Button(_("Discard"))) answer = CloseFlow::Answer::discard;
    ImGui::SameLine();
    if (ImGui::Button(_("Cancel")) || ImGui::IsKeyPressed(static_cast<ImGuiKey>(padBackKey()), false))
        answer = CloseFlow::Answer::stay;
    if (answer) {
        apply(flow.answer(*answer, closeFacts()));
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace launcher
