// How the launcher ends when told to by a signal rather than by the player,
// and how what it kept then is offered back at the next start.
#include "launcher.hpp"
#include "recovery.hpp"
#include "ui/file_browser.hpp"
#include "ui/gamepad.hpp"
#include "ui/translate.hpp"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>
#include <imgui.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>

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
    CloseFlow::Facts facts = closeFacts();
    // Leaving the game running is itself a step, taken only for a signal.
    if (facts.running == CloseFlow::Running::play) facts.gameRunsOn = runner.letGameRunOn();
    apply(flow.quitSignal(facts));
}

void Launcher::displayLost() {
    CloseFlow::Facts facts = closeFacts();
    if (facts.running == CloseFlow::Running::play) facts.gameRunsOn = runner.letGameRunOn();
    apply(flow.displayLost(facts));
}

namespace {

// Xlib calls this when the connection to the X server breaks and then ends
// the process, whatever the handler does; the changes must be on disk by
// then. One launcher per process, set once.
Launcher* xDisplayOwner = nullptr;
using XIOErrorHandler = int (*)(void*);
XIOErrorHandler previousXHandler = nullptr;

int xDisplayDied(void* display) {
    if (Launcher* app = std::exchange(xDisplayOwner, nullptr)) app->displayLost();
    return previousXHandler != nullptr ? previousXHandler(display) : 0;
}

} // namespace

void keepChangesWhenXDisplayDies(Launcher* app, SDL_Window* window) {
    if (app == nullptr || window == nullptr) {
        xDisplayOwner = nullptr;
        return;
    }
    SDL_PropertiesID const properties = SDL_GetWindowProperties(window);
    if (SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr) == nullptr) return;
    // SDL loaded libX11 itself; the launcher takes no link to it of its own.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    auto const set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (set != nullptr) {
        xDisplayOwner = app;
        previousXHandler = set(xDisplayDied);
    }
    dlclose(xlib);
}

bool waylandDisplayFailed(SDL_Window* window) {
    if (window == nullptr) return false;
    void* const display =
        SDL_GetPointerProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_WAYLAND_DISPLAY_POINTER, nullptr);
    if (display == nullptr) return false;
    void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (wayland == nullptr) return false;
    using GetError = int (*)(void*);
    auto const getError = reinterpret_cast<GetError>(dlsym(wayland, "wl_display_get_error"));
    bool const failed = getError != nullptr && getError(display) != 0;
    dlclose(wayland);
    return failed;
}

void Launcher::offerRecovery() {
    // With the preferences locked nothing could take them.
    askRestore = state.preferencesLoaded && recoveryWaiting(workspace);
}

void Launcher::drawRestoreQuestion() {
    char const* const title = _(restoreQuestionTitle);
    if (askRestore && !ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::TextUnformatted(_("The launcher was ended with unsaved changes. Bring them back?"));
    // What the player most likely wants is one press away, by key or pad.
    if (ImGui::IsWindowAppearing()) {
        ImGui::SetKeyboardFocusHere();
        ImGui::SetNavCursorVisible(true);
    }
    bool const restore = ImGui::Button(_("Restore them"));
    ImGui::SameLine();
    bool const discard = ImGui::Button(_("Discard them"));
    ImGui::SameLine();
    // Closing the question is no answer: the changes wait for the next start.
    bool const later = ImGui::Button(_("Decide later")) ||
                       ImGui::IsKeyPressed(static_cast<ImGuiKey>(padBackKey()), false) ||
                       ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    if (restore) {
        // Restoring is no saving: the changes come back unsaved, to be saved
        // or discarded as any other.
        try {
            std::vector<std::string> const names = restoreRecovery(workspace, base, stores);
            dropRecovery(workspace);
            if (names.empty()) {
                state.notice = _("The files already hold the unsaved changes; nothing was brought back.");
            } else {
                std::string list;
                for (std::string const& name : names) list += (list.empty() ? "" : ", ") + name;
                state.dirty = true;
                state.notice = fillIn(_("Brought back: %1$s. Save them or discard them on close."), {list});
            }
        } catch (std::exception const& e) {
            std::string const aside = setRecoveryAside(workspace);
            state.notice = aside.empty() ? fillIn(_("Cannot restore the unsaved changes: %1$s"), {e.what()})
                                         : fillIn(_("Cannot restore the unsaved changes: %1$s They are kept in %2$s."),
                                                  {e.what(), aside});
        }
    } else if (discard) {
        dropRecovery(workspace);
    }
    if (restore || discard || later) {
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
        state.notice =
            strayStop.get() ? _("The earlier setup was stopped.") : _("The earlier setup could not be stopped.");
        setup_marker::remove(workspace);
    }
    // After the restore question, which may be open at the same start.
    if (!strays.empty() && !askRestore && !ImGui::IsPopupOpen(_(strayQuestionTitle)))
        ImGui::OpenPopup(_(strayQuestionTitle));
    if (!ImGui::BeginPopupModal(_(strayQuestionTitle), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::TextUnformatted(_("A setup started by an earlier launcher is still running, unwatched.\n"
                             "It may be changing the installed game. Stop it?"));
    bool answered = false;
    if (ImGui::Button(_("Stop setup"))) {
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
    if (ImGui::Button(_("Leave it running"))) answered = true;
    if (answered) {
        strays.clear();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace launcher
