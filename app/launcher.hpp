#pragma once
// One frame of the launcher, split where the platform meets it: main feeds
// it SDL events and runs the ImGui backends around draw(); tests feed it
// events and input of their own and call the same functions.
#include "actions/action_runner.hpp"
#include "actions/disc_check_worker.hpp"
#include "actions/setup_marker.hpp"
#include "actions/setup_progress.hpp"
#include "artwork.hpp"
#include "close_flow.hpp"
#include "frame.hpp"
#include "input/key_assignment.hpp"
#include "narrator.hpp"
#include "preferences.hpp"
#include "startup.hpp"
#include "ui/focus_watch.hpp"
#include "ui/page_context.hpp"
#include "ui/setup_form.hpp"
#include "ui/speech.hpp"
#include "ui/translate.hpp"

#include <SDL3/SDL_events.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace launcher {

class Launcher {
public:
    Launcher(std::string workspace, ActionRunner& runner, SetupProgress& progress, CoverImage const& cover,
             SDL_Window* window, PageContext context);

    // main's state, edited by the pages in place.
    LoopState state;
    Stores stores;
    SetupForm form;
    // Looks at each disc image and BIOS the player names, off the frame.
    DiscCheckWorker discCheck;
    KeyCapture capture;
    // Every way the launcher ends: see close_flow.hpp.
    CloseFlow flow;
    // The stores as this launcher loaded or last saved them: a save merges
    // the player's changes since then into what the files hold now.
    Stores base;
    // Another launcher owns the workspace: nothing starts that could write.
    bool otherLauncher = false;

    // Takes the start-up results: notice, flags and the first page; the
    // stores as they are now become the base of the next save.
    void adopt(StartupState const& startup);

    // Step 1 of a frame.
    void beginFrame();
    // Step 2, once per event: true when the event goes on to ImGui.
    bool handleEvent(SDL_Event const& event);
    // Step 3: the action's completion and the busy snapshot, the dialog
    // results, the cheat import and the setup progress.
    void beforeFrame();
    // Steps 5 to 10: everything between ImGui::NewFrame and ImGui::Render.
    void draw();
    // After the frame: false once the loop must end.
    bool keepRunning() const { return !flow.ending(); }

    // The only way to start an action; nothing starts while one runs.
    // False when it did not start.
    bool startAction(std::string const& action, std::vector<std::string> arguments);

    // The busy snapshot of this frame.
    bool busy() const { return snapshotBusy; }
    // What the Status area shows while busy.
    std::string busyLabel() const;
    BusyStatus busyStatus() const;
    // Something on screen moves by itself: the setup's bar before its first
    // stage, while the window has focus.
    bool animating() const;
    // The busy text's ellipsis steps three times a second, which costs a
    // frame each time: only while the player may be watching it. Behind
    // another window, while the game runs (its window is the one looked at,
    // and the launcher must stay out of its way) and with reduced motion it
    // stands still.
    bool busyTextMoves() const;
    // Milliseconds until the setup's log may be read again after the runner
    // said it grew and the last read was too recent; -1: nothing pending.
    int msUntilProgressPoll(std::uint64_t nowMs) const;
    bool saveEnabled() const;

    // At start, after adopt: unsaved changes kept by a launcher that was told
    // to end are offered back.
    void offerRecovery();
    // At start: a setup left by a launcher that was killed or crashed, still
    // running unwatched, is offered to be stopped.
    void offerStrayStop();
    // How long the player has to answer "Unsaved changes" after a signal
    // before the launcher ends, keeping the changes for the next start.
    static constexpr std::uint64_t signalAnswerMs = CloseFlow::signalAnswerMs;
    // The display is gone (a logout): no question can be shown, so the
    // unsaved changes are kept for the next start, at once, and the loop
    // ends. Also called from Xlib's I/O error handler, which ends the
    // process when it returns.
    void displayLost();
    bool inert() const { return snapshotBusy || form.openDialogs > 0; }

    std::string const workspace;
    PageContext context;

    // Whether the window has input focus, set by main every frame. Without
    // it the busy ellipsis and the setup's moving band hold still, so that
    // nothing asks for a frame while the player looks at another window.
    bool focused = true;
    // The player asked for nothing to move by itself on screen.
    bool reducedMotion = false;
    // The SDL event type by which the action runner wakes the frame loop.
    std::uint32_t wakeEventType = 0;
    // Whether an SDL_EVENT_QUIT came from the display going away rather
    // than from a signal; empty: always a signal.
    std::function<bool()> displayGone;
    // Switches the window between fullscreen and the placed window (F11, the
    // pad's Back button); empty: no window to switch.
    std::function<void()> toggleFullscreen;

    // Speech: Ctrl+Alt+S or both sticks pressed together turn it on and off,
    // from anywhere; the choice is kept in the launcher's own preferences.
    void setSpeech(bool on, bool keep);
    bool speaking() const { return preferences.speech; }
    // Opens the voice when speech is first turned on; null: silent.
    std::function<std::unique_ptr<Voice>(std::string& whySilent)> openVoice;
    LauncherPreferences preferences;
    std::filesystem::path preferencesPath; // empty: the choices last for this run

private:
    // The window's close button.
    void closeRequest();
    bool speechToggle(SDL_Event const& event) const;
    void narrate();
    void drawCancelSetupQuestion();
    // SIGTERM, SIGINT or SIGHUP: the unsaved changes are kept aside at once,
    // then asked about as a close does; the game runs on; a second signal or
    // no answer ends with the changes kept for the next start.
    void quitSignal();
    CloseFlow::Facts closeFacts() const;
    void apply(CloseFlow::Effects const& effects);
    // A question or browser is open, or opens this frame: keys are its.
    bool modalOwnsKeys() const;
    void drawRestoreQuestion();
    void drawStrayQuestion();
    void markChanged(bool changed);
    void collectCompletion();
    void adoptFiles(Stores const& files);
    void importChosenCheatFile();
    // The pad's own buttons: shoulders for the pages, Start to play, B to
    // cancel a key capture.
    void handlePadButtons();
    void drawPage();
    void drawUnsavedChanges();

    ActionRunner& runner;
    SetupProgress& progress;
    CoverImage const& cover;
    SDL_Window* window;

    bool commitBeforeClose = false; // a field was being edited at a close request
    bool progressDue = false;       // the runner said the log grew; not read since
    double setupStartedAt = 0;      // user-interface clock
    double ellipsisTime = 0;        // the clock as of the last focused frame
    bool snapshotBusy = false;
    std::string snapshotAction;
    int pageShown = -1;               // the page the content area showed last frame
    bool padPickedUp = false;         // the pad's first input, with no control focused
    bool backToNavigation = false;    // back on a page's control: the page list takes the focus
    bool discChosen = false;          // a browser brought the disc image: Install takes the focus
    bool popupShown = false;          // a popup was open when this frame began
    bool actionUnderway = false;      // started, or busy when the last frame was drawn
    bool changedDuringAction = false; // an edit the running action's copy lacks
    Stores sent;                      // the copy the running action received
    bool askRestore = false;          // a recovery waits for the player's answer
    setup_marker::Strays strays;      // an earlier launcher's setup, still running
    // "Stop setup" waits up to a few seconds for the processes to end: on a
    // thread of its own, so that the window stays alive meanwhile.
    std::future<bool> strayStop;
    std::unique_ptr<Voice> voice;
    bool voiceTried = false; // opened once; a missing speech-dispatcher is said once in the log
    FocusWatch watch;
    Narrator narrator;
    int pageNarrated = -1;
};

// A closed terminal (SIGHUP) ends the launcher as SIGTERM does, which SDL
// turns into SDL_EVENT_QUIT; the default would end it at once and lose the
// unsaved changes. Call before SDL_Init, whose handlers it then reaches.
void treatHangupAsTerminate();
// After SDL_Init: SIGTERM and SIGINT reach SDL's handlers on the main thread,
// so that they wake the frame loop at once.
void quitSignalsToMainThread();

inline constexpr char const* unsavedChangesTitle = N_("Unsaved changes");
inline constexpr char const* cancelSetupTitle = N_("Cancel setup and close?");
// Xlib's I/O error handler, for the X display SDL uses: it ends the process
// when it returns, so `app` keeps its unsaved changes first. Call after the
// window exists, and with nulls before `app` goes; does nothing on other
// video drivers or without libX11.
void keepChangesWhenXDisplayDies(Launcher* app, SDL_Window* window);
// Whether the Wayland display SDL uses has failed (its SDL_EVENT_QUIT then
// means the display is gone, not a signal).
bool waylandDisplayFailed(SDL_Window* window);

inline constexpr char const* strayQuestionTitle = N_("Setup still running");

} // namespace launcher
