// How the launcher ends when told to by a signal rather than by the player,
// and how what it kept then is offered back at the next start.
#include "launcher.hpp"
#include "recovery.hpp"
#include "ui/file_browser.hpp"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_timer.h>
#include <imgui.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <exception>

#include <sys/syscall.h>
#include <unistd.h>

namespace launcher {

namespace {

// sigaction is safe in a signal handler, which reinstalls with it.
void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void hangup(int) {
    int const saved = errno;
    ::kill(::getpid(), SIGTERM);
    errno = saved;
}

// SDL's handlers for SIGTERM and SIGINT, which queue SDL_EVENT_QUIT.
struct sigaction sdlTerminate {};
struct sigaction sdlInterrupt {};

// The kernel hands a signal sent to the process to any thread that does not
// block it. SDL's handler queues the quit event wherever it runs, but only a
// signal taken by the main thread interrupts the frame loop's wait; taken by
// another thread (SDL's own, a library's) it waited for the next input. So
// the signal is sent on to the main thread, whose thread id is the process id.
void toMainThread(int signal) {
    int const saved = errno;
    pid_t const process = ::getpid();
    if (static_cast<pid_t>(::syscall(SYS_gettid)) != process) {
        ::syscall(SYS_tgkill, process, process, signal);
    } else {
        struct sigaction const& sdl = signal == SIGTERM ? sdlTerminate : sdlInterrupt;
        if (sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN) sdl.sa_handler(signal);
        // SDL's handler puts itself back in place; this one goes before it again.
        install(signal, toMainThread);
    }
    errno = saved;
}

} // namespace

void quitSignalsToMainThread() {
    for (int const signal : {SIGTERM, SIGINT}) {
        struct sigaction& sdl = signal == SIGTERM ? sdlTerminate : sdlInterrupt;
        if (sigaction(signal, nullptr, &sdl) != 0) continue;
        // Left alone where SDL left it alone (SIGINT ignored in a background
        // job, for one) or installed a handler that takes more than a number.
        if ((sdl.sa_flags & SA_SIGINFO) != 0 || sdl.sa_handler == SIG_DFL || sdl.sa_handler == SIG_IGN) continue;
        install(signal, toMainThread);
    }
}

void treatHangupAsTerminate() { install(SIGHUP, hangup); }

void Launcher::quitSignal() {
    // The launcher's own browser is a dialog that nobody answers once the
    // session ends; it holds nothing, so it goes at once.
    cancelFileBrowser(form, state.notice);
    ++quitSignals;
    if (!runner.isBusy()) return; // settled before the frame
    std::string const action = runner.action();
    // The game was saved for before it started and the pages are locked
    // while it runs: nothing is lost by ending now, and the game, in its own
    // process group, runs on.
    if (action == "play" && runner.letGameRunOn()) {
        running = false;
        return;
    }
    // A setup may be cut off, as the player can run it again; a save ends
    // within moments and the signal is settled after it.
    if (action == "setup") {
        runner.cancel();
        closeAfterCancel = true;
    }
}

void Launcher::settleQuitSignal() {
    if (quitSignals == 0 || !running) return;
    // A file dialog still owes its answer to a slot that must outlive it.
    if (runner.isBusy() || form.openDialogs > 0) return;
    if (!state.dirty) {
        running = false;
        return;
    }
    std::uint64_t const now = SDL_GetTicks();
    if (!asked) {
        asked = true;
        askedAt = now;
        closeRequested = true;
        return;
    }
    if (quitSignals < 2 && now - askedAt < signalAnswerMs) return;
    // Nobody answers (a logout, a closed terminal): the player's files are
    // left as they are and the changes kept for the next start.
    std::string const failed = keepForRecovery(workspace, stores);
    if (!failed.empty()) SDL_Log("Cannot keep the unsaved changes: %s", failed.c_str());
    running = false;
}

void Launcher::offerRecovery() {
    // With the preferences locked nothing could take them.
    askRestore = state.preferencesLoaded && recoveryWaiting(workspace);
}

void Launcher::drawRestoreQuestion() {
    if (askRestore && !ImGui::IsPopupOpen(restoreQuestionTitle)) ImGui::OpenPopup(restoreQuestionTitle);
    if (!ImGui::BeginPopupModal(restoreQuestionTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::TextUnformatted("The launcher was ended with unsaved changes. Bring them back?");
    bool answered = false;
    // Restoring is no saving: the changes come back unsaved, to be saved or
    // discarded as any other.
    if (ImGui::Button("Restore them")) {
        try {
            restoreRecovery(workspace, stores);
            state.dirty = true;
            state.notice = "Unsaved changes restored. Save them or discard them on close.";
        } catch (std::exception const& e) {
            state.notice = std::string("Cannot restore the unsaved changes: ") + e.what();
        }
        answered = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Discard them")) answered = true;
    if (answered) {
        dropRecovery(workspace);
        askRestore = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace launcher

namespace launcher {

void Launcher::offerStrayStop() {
    // The marker is the lock owner's: a second launcher neither reads it nor
    // removes it, or the owner, should it then crash mid-setup, would leave
    // nothing for the next start to find.
    if (otherLauncher) return;
    strays = setup_marker::stillRunning(workspace);
    if (strays.empty()) setup_marker::remove(workspace);
}

void Launcher::drawStrayQuestion() {
    if (strayStop.valid() && strayStop.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        state.notice = strayStop.get() ? "The earlier setup was stopped." : "The earlier setup could not be stopped.";
        setup_marker::remove(workspace);
    }
    // After the restore question, which may be open at the same start.
    if (!strays.empty() && !askRestore && !ImGui::IsPopupOpen(strayQuestionTitle)) ImGui::OpenPopup(strayQuestionTitle);
    if (!ImGui::BeginPopupModal(strayQuestionTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::TextUnformatted("A setup started by an earlier launcher is still running, unwatched.\n"
                           "It may be changing the installed game. Stop it?");
    bool answered = false;
    if (ImGui::Button("Stop setup")) {
        state.notice = N_("Stopping the earlier setup...");
        strayStop = std::async(std::launch::async, [found = strays, wake = wakeEventType] {
            bool const stopped = setup_marker::stop(found);
            // The loop sleeps until an event: this one brings the answer.
            if (wake != 0) {
                SDL_Event event{};
                event.type = wake;
                SDL_PushEvent(&event);
            }
            return stopped;
        });
        answered = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Leave it running")) answered = true;
    if (answered) {
        strays.clear();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace launcher
