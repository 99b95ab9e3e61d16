// The whole frame with a real action runner: SDL events in, the pre-frame
// work, the pages and the footer drawn through ImGui, clicks by label. The
// setup backend is a small shell script whose pace the test controls.
#include "app/launcher.hpp"
#include "app/recovery.hpp"
#include "tests/support/test_files.hpp"
#include "ui_harness.hpp"

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_thread.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "actions/process.hpp"
#include "app/frame_pacing.hpp"
#include "processes/process_tree.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::Launcher;
using test_files::TempDir;

SDL_Event closeEvent() {
    SDL_Event event{};
    event.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
    return event;
}

// Differs from a close request: a running game does not hold it back, and it cancels a running
// setup without asking. With unsaved changes the first one asks and a second one ends the
// launcher.
SDL_Event quitEvent() {
    SDL_Event event{};
    event.type = SDL_EVENT_QUIT;
    return event;
}

std::string const stubbornBackend = ACTIONS_FIXTURES "/stubborn.sh";

// A launcher over a real runner, driven by frames. A test queues events or clicks a label, then
// draws frames until the effect shows; work done by the runner's thread is seen only once a later
// frame has collected it.
struct FrameFixture {
    explicit FrameFixture(std::string backendScript = ACTIONS_FIXTURES "/backend.sh");

    // Declared first and so destroyed last: the folder outlives the runner, whose worker may still
    // be writing into it while the fixture is torn down.
    TempDir scratch;
    std::string const ws = scratch.path.string();
    // Has to stay above runner, whose initialiser reads it. Members are set up in the order of
    // declaration, whatever order a constructor lists them in.
    std::string const backend;
    launcher::ActionRunner runner{"/bin/sh", backend, ws};
    // Each poll sees the 300 ms since the last one gone by.
    std::uint64_t clockMs = 0;
    // The clock moves on by 400 ms at each reading, so the progress reader sees time go by however
    // fast the test draws its frames.
    launcher::SetupProgress progress{scratch.path / "launcher-process.log", [this] { return clockMs += 400; }};
    launcher::CoverImage cover;
    Launcher app{ws, runner, progress, cover, nullptr, launcher::makePageContext(1.0f)};
    // Waits here until the next frame, which hands the events over in order and empties the list,
    // so an event is delivered once even when several frames are drawn.
    std::vector<SDL_Event> events;
    uitest::Harness ui{[this] { app.draw(); }};

    void init() {
        test_files::put(scratch.path / "game.toml", "[video]\nsupersampling = 2\n");
        app.state.preferencesLoaded = true;
        ui.before = [this] {
            // The order is that of a real frame: beginFrame, the events, beforeFrame, then the
            // draw. An event therefore takes effect in the frame that receives it, which the tests
            // that draw a single frame after queueing one rely on.
            app.beginFrame();
            for (SDL_Event const& e : events) app.handleEvent(e);
            events.clear();
            app.beforeFrame();
        };
    }

    ~FrameFixture() {
        fs::remove(scratch.path / "hold");
        // The runner joins its worker; the hold is gone, so it ends soon.
    }

    // A close request with unsaved changes, and the frames that show its dialog.
    void closeWithUnsavedChanges() {
        app.state.dirty = true;
        events.push_back(closeEvent());
        ui.frame(2);
    }

    // Put the file down before startSetup: the script may run as soon as the click has been
    // handled.
    void hold() { test_files::put(scratch.path / "hold", ""); }
    void release() { fs::remove(scratch.path / "hold"); }

    // Frames until the runner's completion has been collected.
    void runUntilIdle() {
        // At least one frame is drawn even if the runner has finished already, because only a
        // frame collects the result. The deadline keeps a stuck script from hanging the run.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ui.frame();
        } while (app.busy() && std::chrono::steady_clock::now() < deadline);
        // An ASSERT leaves only this helper, not the test that called it, so the caller's own
        // checks still run after a timeout.
        ASSERT_FALSE(app.busy()) << "the action did not finish";
    }

    void startSetup(char const* mode) {
        // The fixture scripts take their mode from the disc path, so "fail" or "obey" is typed
        // where a player would name an image. snprintf keeps the text inside the field and
        // terminated.
        std::snprintf(app.form.discPath.data(), app.form.discPath.size(), "%s", mode);
        app.state.page = launcher::setupPage;
        // The setup page has to be drawn once before its button can be clicked by label. The label
        // depends on readiness, so a test that sets buildReady itself gets "Rebuild game".
        ui.frame();
        ui.click(app.state.buildReady ? "Rebuild game" : "Install game");
    }

    // Frames until the file exists; the stand-in backends write their pids.
    pid_t framesUntilPid(char const* name) {
        fs::path const file = scratch.path / name;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ui.frame();
        }
        // Returns 0 if the file did not appear within 30 seconds. The callers use the backend's
        // pid as the id of its process group too.
        return fs::exists(file) ? static_cast<pid_t>(std::stol(test_files::slurp(file))) : 0;
    }

    // Frames until the loop would end; false after the deadline.
    bool framesUntilClosed(int seconds) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (app.keepRunning() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ui.frame();
        }
        // Asked again after the loop, so a close in the very last frame before the deadline still
        // counts.
        return !app.keepRunning();
    }

    void append(std::string const& text) {
        // The stream is a temporary: it is closed, and the text flushed, at the end of this
        // statement, so the next frame can read the line.
        std::ofstream(scratch.path / "launcher-process.log", std::ios::app) << text;
    }
};

// init runs in the body because its hook and its settings need app and ui, which the member
// initialisers have built by then.
FrameFixture::FrameFixture(std::string backendScript) : backend(std::move(backendScript)) { init(); }

} // namespace

TEST(LauncherFrame, SaveSettingsIsEnabledOnlyByItsRules) {
    struct Case {
        char const* name;
        bool dirty, loaded, dialog, busy, enabled;
    };
    // The first row meets the four conditions; each later row breaks exactly one of them, so a
    // failure names the rule that no longer holds.
    for (Case c : {Case{"unsaved changes", true, true, false, false, true},
                   Case{"nothing to save", false, true, false, false, false},
                   Case{"preferences failed", true, false, false, false, false},
                   Case{"dialog open", true, true, true, false, false}, Case{"busy", true, true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        FrameFixture f;
        f.app.state.dirty = c.dirty;
        f.app.state.preferencesLoaded = c.loaded;
        // A count of open file dialogs, not a flag. Setting it by hand gives the state of an open
        // dialog without a desktop to show one.
        f.app.form.openDialogs = c.dialog ? 1 : 0;
        if (c.busy) {
            // The held script keeps the runner busy through the checks below, until release.
            f.hold();
            f.startSetup("install");
        }
        f.ui.frame();
        EXPECT_EQ(f.ui.item("Save settings").disabled(), !c.enabled);
        // In the disabled rows the click still has to be made: it shows that the button does
        // nothing, not just that it looks grey.
        f.ui.click("Save settings");
        // Sampled while a held setup is still waiting, so nothing that setup does later can be
        // mistaken for a save. In the enabled row the worker may not have written yet, which is
        // why the file is looked for again after runUntilIdle.
        bool const saved = fs::exists(f.scratch.path / "build-release" / "settings.toml");
        f.release();
        if (c.enabled) {
            f.runUntilIdle();
            EXPECT_TRUE(fs::exists(f.scratch.path / "build-release" / "settings.toml"));
            EXPECT_EQ(f.app.state.notice, "Settings saved");
            EXPECT_FALSE(f.app.state.dirty);
        } else {
            EXPECT_FALSE(saved);
        }
    }
}

TEST(LauncherFrame, APageOpensAtItsTopWhateverThePageBeforeWasScrolledTo) {
    FrameFixture f;
    f.app.state.page = 3;
    f.ui.frame(2);
    // Items outside the visible area are still recorded, with visible false. The button must start
    // out of sight, or scrolling to it would prove nothing.
    ASSERT_FALSE(f.ui.item("Restore default keys").visible);
    // A negative wheel step scrolls down; 40 steps are meant to reach the end of the page from its
    // top.
    f.ui.wheel(f.ui.item("Keyboard and mouse buttons").centre(), -40.0f);
    f.ui.frame(2);
    ASSERT_TRUE(f.ui.item("Restore default keys").visible) << "the test needs the Controls page scrolled down";
    f.ui.click("Graphics");
    EXPECT_TRUE(f.ui.item("Widescreen (experimental)").visible);
    // Coming back must not bring the old scroll position with it either: Controls was left at its
    // end and has to open at its top.
    f.ui.click("Controls");
    EXPECT_TRUE(f.ui.item("Keyboard and mouse buttons").visible);
}

TEST(LauncherFrame, SetupShowsItsStageThenRecomputesReadiness) {
    FrameFixture f;
    // Has to be in the workspace before setup starts. As a game it does nothing but end with
    // status 0.
    test_files::put(f.scratch.path / "game-source", "#!/bin/sh\nexit 0\n");
    f.hold();
    f.startSetup("install");
    f.ui.frame();
    EXPECT_TRUE(f.app.busy());
    EXPECT_TRUE(f.app.inert());
    EXPECT_TRUE(f.ui.item("##Disc path").disabled()) << "the content is inert while setup runs";
    // The text shown while the backend has reported no stage of its own yet.
    EXPECT_TRUE(f.ui.shows("Starting setup")) << f.ui.text();
    EXPECT_FALSE(f.ui.item("Play").disabled()) << "the navigation stays usable";

    f.release();
    f.runUntilIdle();
    EXPECT_TRUE(f.app.state.buildReady);
    EXPECT_EQ(f.app.state.notice, "Disc setup complete.");
    // The frame that collects the result sets the new readiness; one more draws the page from it.
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("Game installed"));
    EXPECT_NE(f.ui.find("Rebuild game"), nullptr);
}

TEST(LauncherFrame, FailedSetupPointsToTheBackendsLog) {
    struct Case {
        char const* mode;
        std::string message;
    };
    // One fixture serves both cases, so the second also shows that a failed setup leaves the
    // runner able to start another.
    FrameFixture f;
    // Follows the message of a failed or cancelled setup. It names the actions log, a different
    // file from the process log that an exit code points to.
    std::string const details = "\nSetup details: " + f.ws + "/launcher-actions.log";
    // The backend's last error line follows the exit code.
    for (Case const& c :
         {Case{"fail", "Process exited with code 4. See " + f.ws + "/launcher-process.log\ncannot set up from fail"},
          Case{"no-marker", "Setup finished but build is not ready"}}) {
        SCOPED_TRACE(c.mode);
        f.startSetup(c.mode);
        f.runUntilIdle();
        EXPECT_EQ(f.app.state.notice, c.message + details);
        EXPECT_FALSE(f.app.state.buildReady);
        f.ui.frame();
        EXPECT_TRUE(f.ui.shows("Setup required"));
    }
}

TEST(LauncherFrame, EmptyMessagesReadDoneOrActionFailed) {
    // 0 is a success and 3 stands for a failure; with an empty message the status alone has to
    // choose the words.
    for (int status : {0, 3}) {
        FrameFixture f;
        f.app.state.dirty = true;
        {
            // A finished action as the worker leaves it, with no words.
            std::lock_guard lock(f.runner.mutex);
            // Busy and finished together mean that the work is over but no frame has collected it
            // yet. The block ends before the frame is drawn, so that the frame can take the
            // runner's mutex itself.
            f.runner.busy = true;
            f.runner.finished = true;
            f.runner.currentAction = "save";
            f.runner.status = status;
            f.runner.message.clear();
        }
        f.ui.frame();
        EXPECT_EQ(f.app.state.notice, status == 0 ? "Done" : "Action failed");
        EXPECT_EQ(f.app.state.dirty, status != 0) << "only a success clears the unsaved changes";
        EXPECT_FALSE(f.app.busy()) << "the frame that shows the result is the first idle one";
    }
}

TEST(LauncherFrame, BusyLabelNamesTheActionAndItsEllipsisSteps) {
    FrameFixture f;
    // No real setup has started here, so the progress is reset by hand to the state a new one
    // begins with.
    f.progress.restart();
    {
        std::lock_guard lock(f.runner.mutex);
        f.runner.busy = true;
        f.runner.finished = false;
        f.runner.currentAction = "setup";
    }
    f.ui.frame();
    EXPECT_EQ(f.app.busyLabel(), "Starting setup") << "setup shows its stage";
    {
        std::lock_guard lock(f.runner.mutex);
        f.runner.currentAction = "play";
    }
    f.ui.frame();
    EXPECT_EQ(f.app.busyLabel(), "Game running");
    EXPECT_TRUE(f.ui.shows("Game running")) << f.ui.text();
    {
        std::lock_guard lock(f.runner.mutex);
        f.runner.currentAction = "save";
    }
    f.ui.frame();
    EXPECT_EQ(f.app.busyLabel(), "Saving");
    // One step lasts a third of a second: 0.34 is in the second third and gives two dots, 0.67 in
    // the last and gives three, and 1.0 starts over. Spaces make up for missing dots, so the text
    // keeps its number of characters.
    EXPECT_EQ(launcher::busyText("Game running", 0.0), "Game running.  ");
    EXPECT_EQ(launcher::busyText("Game running", 0.34), "Game running.. ");
    EXPECT_EQ(launcher::busyText("Game running", 0.67), "Game running...");
    EXPECT_EQ(launcher::busyText("Game running", 1.0), "Game running.  ");
    // No worker stands behind the faked action, so the flag is cleared by hand before the fixture
    // goes. The lock is declared after f and is thus released before f is destroyed.
    std::lock_guard lock(f.runner.mutex);
    f.runner.busy = false;
}

// Each step of the ellipsis is a frame; while the game runs the launcher
// sits behind it, and a frame three times a second cost a software renderer
// several percent of a core.
TEST(LauncherFrame, BusyTextStepsOnlyWhereSomeoneWatchesIt) {
    struct Case {
        char const* action;
        bool focused;
        bool reducedMotion;
        bool moves;
    };
    for (Case const& c : {
             // The first two rows are the ones that move. The others each have one reason to stand
             // still: the game runs, the window is not focused, or reduced motion is asked for.
             Case{"save", true, false, true},
             Case{"setup", true, false, true},
             Case{"play", true, false, false},
             Case{"setup", false, false, false},
             Case{"save", true, true, false},
         }) {
        SCOPED_TRACE(std::string(c.action) + (c.focused ? " focused" : " unfocused") +
                     (c.reducedMotion ? " reduced motion" : ""));
        FrameFixture f;
        f.app.focused = c.focused;
        f.app.reducedMotion = c.reducedMotion;
        {
            std::lock_guard lock(f.runner.mutex);
            f.runner.busy = true;
            f.runner.finished = false;
            f.runner.currentAction = c.action;
        }
        f.ui.frame();
        EXPECT_EQ(f.app.busyTextMoves(), c.moves);
        EXPECT_EQ(f.app.busyStatus().moving, c.moves);
        // Text that stands still shows the full three dots, whatever the time, instead of stopping
        // at one or two.
        if (!c.moves) {
            EXPECT_TRUE(f.ui.shows(f.app.busyLabel() + "...")) << f.ui.text();
        }
        // The setup's band before its first stage moves under the same rule.
        EXPECT_EQ(f.app.animating(), c.moves && std::string(c.action) == "setup");
        std::lock_guard lock(f.runner.mutex);
        f.runner.busy = false;
    }
}

TEST(LauncherFrame, CloseWithoutChangesEndsAtOnce) {
    FrameFixture f;
    f.ui.frame();
    f.events.push_back(closeEvent());
    f.ui.frame();
    EXPECT_FALSE(f.app.keepRunning());
    EXPECT_FALSE(f.ui.shows("Save your settings before closing?"));
}

TEST(LauncherFrame, CloseIsIgnoredWhileBusyOrWhileADialogIsOpenThenAndLater) {
    FrameFixture f;
    // Without unsaved changes no question could appear, and a request that was merely put off
    // would go unnoticed below.
    f.app.state.dirty = true;
    f.hold();
    f.startSetup("install");
    f.events.push_back(closeEvent());
    f.ui.frame();
    EXPECT_TRUE(f.app.keepRunning());
    f.release();
    f.runUntilIdle();
    // Several idle frames give a remembered request the chance to show itself; it has to be
    // dropped, not kept until the work ends.
    f.ui.frame(3);
    EXPECT_TRUE(f.app.keepRunning());
    EXPECT_FALSE(f.ui.shows("Save your settings before closing?")) << "no dialog later for an ignored request";

    // The second reason to ignore a close, now with the runner idle, so that the open dialog alone
    // has to hold it back.
    f.app.form.openDialogs = 1;
    f.events.push_back(closeEvent());
    f.ui.frame(3);
    EXPECT_TRUE(f.app.keepRunning());
    EXPECT_FALSE(f.ui.shows("Save your settings before closing?"));
    EXPECT_TRUE(f.ui.item("##Disc path").disabled()) << "the page is inert while a dialog is open";
}

TEST(LauncherFrame, UnsavedChangesDialogButtons) {
    {
        SCOPED_TRACE("Cancel keeps the launcher and the changes");
        FrameFixture f;
        f.closeWithUnsavedChanges();
        EXPECT_TRUE(f.ui.shows("Save your settings before closing?"));
        // Cancel ends the question and nothing else: the launcher runs on and the changes stay
        // unsaved.
        f.ui.click("Cancel");
        f.ui.frame();
        EXPECT_TRUE(f.app.keepRunning());
        EXPECT_TRUE(f.app.state.dirty);
        EXPECT_FALSE(f.ui.shows("Save your settings before closing?"));
    }
    {
        SCOPED_TRACE("Discard ends without writing");
        FrameFixture f;
        f.closeWithUnsavedChanges();
        f.ui.click("Discard");
        EXPECT_FALSE(f.app.keepRunning());
        // The whole folder has to be absent, not just the settings file, so no other store was
        // written either.
        EXPECT_FALSE(fs::exists(f.scratch.path / "build-release"));
    }
    {
        SCOPED_TRACE("Save and close ends in the frame that collects the saved completion");
        FrameFixture f;
        f.closeWithUnsavedChanges();
        f.ui.click("Save and close");
        EXPECT_EQ(f.app.flow.state(), launcher::CloseFlow::State::saving);
        // The save runs on the worker, so frames are drawn until one collects its result. No
        // further click or event is needed: the waiting close flow ends the launcher itself.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (f.app.keepRunning() && std::chrono::steady_clock::now() < deadline) f.ui.frame();
        EXPECT_FALSE(f.app.keepRunning());
        EXPECT_EQ(f.app.state.notice, "Settings saved");
        EXPECT_TRUE(fs::exists(f.scratch.path / "build-release" / "settings.toml"));
    }
    {
        SCOPED_TRACE("Save and close stays open after a failed save");
        FrameFixture f;
        // A directory where the settings file should be makes the save fail.
        fs::create_directories(f.scratch.path / "build-release" / "settings.toml" / "x");
        f.closeWithUnsavedChanges();
        f.ui.click("Save and close");
        f.runUntilIdle();
        EXPECT_TRUE(f.app.keepRunning());
        EXPECT_TRUE(f.app.state.dirty);
        EXPECT_NE(f.app.state.notice, "Settings saved");
        // Back at idle, so that a later close asks again instead of waiting for a save that has
        // already failed.
        EXPECT_EQ(f.app.flow.state(), launcher::CloseFlow::State::idle);
    }
}

TEST(LauncherFrame, DialogResultsFromAnotherThreadAreAppliedByTheFrame) {
    struct Case {
        char const* name;
        // Follows SDL's convention: a list ended by a null pointer, with a null first entry when
        // nothing was chosen. A null list, as opposed to an empty one, reports a failure.
        std::vector<char const*> files; // as the dialog hands them over
        bool failed;
        std::string path, notice;
    };
    // The two lengths sit on either side of the limit: 4095 characters and the terminating zero
    // take 4096 bytes and are accepted, one more character is refused. A path that is too long
    // must not be cut, since the cut path would name another file.
    std::string const longPath(4096, 'd');
    std::string const longest(4095, 'e');
    for (Case const& c : {
             Case{"chosen", {"/discs/chosen.cue", nullptr}, false, "/discs/chosen.cue", ""},
             Case{"cancelled", {nullptr}, false, "/typed.cue", ""},
             Case{"cancelled with an empty name", {"", nullptr}, false, "/typed.cue", ""},
             Case{"failed", {}, true, "/typed.cue", "no portal"},
             Case{"too long", {longPath.c_str(), nullptr}, false, "/typed.cue", launcher::pathTooLongNotice},
             Case{"longest that fits", {longest.c_str(), nullptr}, false, longest, ""},
         }) {
        SCOPED_TRACE(c.name);
        FrameFixture f;
        // A path typed earlier, which must survive in the rows where the dialog gives no usable
        // one.
        std::snprintf(f.app.form.discPath.data(), f.app.form.discPath.size(), "/typed.cue");
        f.app.state.page = launcher::setupPage;
        f.app.form.openDialogs = 1;
        f.ui.frame();
        // The field's Browse, not Install: Install may stay disabled for a
        // chosen disc the disc check refuses (these paths do not exist).
        EXPECT_TRUE(f.ui.item("Browse##disc").disabled());
        // SDL may call a dialog's callback from a thread of its own. The callback only leaves its
        // result in discResult; the field, the notice and the dialog count are changed by the next
        // frame, on the frame's thread.
        std::thread dialog([&] {
            if (c.failed) SDL_SetError("no portal");
            // Null in place of the list reports the failure, and the reason is then SDL's error
            // text. That is why SDL_SetError runs on this same thread just before.
            launcher::browseCallback(&f.app.form.discResult, c.failed ? nullptr : c.files.data(), 0);
            SDL_CleanupTLS(); // SDL's error text lives per thread; this one is not SDL's own
        });
        dialog.join();
        f.ui.frame();
        EXPECT_EQ(std::string(f.app.form.discPath.data()), c.path);
        EXPECT_EQ(f.app.state.notice, c.notice);
        // The count has to come back to 0 on failure and cancellation too, or the page would stay
        // inert for good.
        EXPECT_EQ(f.app.form.openDialogs, 0);
        EXPECT_FALSE(f.ui.item("Browse##disc").disabled()) << "usable again in the next frame";
    }
}

TEST(LauncherFrame, ChosenCheatFileIsImportedWithItsNotice) {
    FrameFixture f;
    fs::path const file = f.scratch.path / "mine.cht";
    test_files::put(file, "[Infinite HP]\nType = Gameshark\nActivation = EndFrame\n8009C6E4 03E7\n");
    f.app.form.openDialogs = 1;
    // The second entry ends the list. The first is filled from a named string, because c_str() of
    // a temporary would dangle by the time the callback reads it.
    char const* files[] = {nullptr, nullptr};
    std::string const name = file.string();
    files[0] = name.c_str();
    launcher::browseCallback(&f.app.form.cheatResult, files, 0);
    f.ui.frame();
    EXPECT_EQ(f.app.form.openDialogs, 0);
    EXPECT_EQ(f.app.state.notice, "Imported 1 cheats. Tick the ones to use.");
    EXPECT_TRUE(f.app.state.dirty);
    EXPECT_TRUE(f.app.stores.cheats.imported);

    // Counted up again, because the frame that took the first result brought it back to 0.
    f.app.form.openDialogs = 1;
    std::string const missing = (f.scratch.path / "gone.cht").string();
    files[0] = missing.c_str();
    launcher::browseCallback(&f.app.form.cheatResult, files, 0);
    f.ui.frame();
    EXPECT_EQ(f.app.state.notice, "Cannot find gone.cht");
    // The entry left from the first import must still be there: a file that cannot be read
    // replaces nothing.
    EXPECT_EQ(f.app.stores.cheats.entries.size(), 1u) << "a failed import keeps the catalogue";
}

// The two buttons a player comes for must be on screen as their page opens,
// without scrolling, in the smallest window the launcher allows and on a
// handheld's screen, at both scales.
TEST(LauncherFrame, PlayGameAndInstallGameNeedNoScrolling) {
    struct Case {
        float width, height, scale;
    };
    // Sizes are in real pixels: 1520 x 1200 at scale 2 holds the same logical 760 x 600 as the
    // first case.
    for (Case const c : {Case{760, 600, 1}, Case{960, 700, 1}, Case{1280, 800, 1}, Case{1520, 1200, 2}}) {
        for (bool const ready : {true, false}) {
            // Built by hand, since FrameFixture has a fixed size and scale. No hook is set on ui,
            // so no pre-frame work runs and readiness stays as the test sets it.
            TempDir scratch;
            std::string const ws = scratch.path.string();
            launcher::ActionRunner runner{"/bin/sh", ACTIONS_FIXTURES "/backend.sh", ws};
            launcher::SetupProgress progress{scratch.path / "launcher-process.log"};
            launcher::CoverImage cover;
            Launcher app{ws, runner, progress, cover, nullptr, launcher::makePageContext(c.scale)};
            app.state.preferencesLoaded = true;
            app.state.buildReady = ready;
            app.state.page = ready ? 0 : launcher::setupPage;
            uitest::Harness ui{[&app] { app.draw(); }, c.width, c.height, c.scale};
            ui.frame(2);
            char const* const label = ready ? "Play game" : "Install game";
            uitest::Item const& button = ui.item(label);
            ImGuiWindow const* const content = ImGui::FindWindowByName(button.window.c_str());
            ASSERT_NE(content, nullptr);
            // The whole button has to lie inside the part of its window that shows, not just its
            // top edge.
            EXPECT_TRUE(content->InnerClipRect.Contains(button.rect))
                << label << " at " << c.width << "x" << c.height << " scale " << c.scale << ": button bottom "
                << button.rect.Max.y << ", visible to " << content->InnerClipRect.Max.y;
        }
    }
}

// A parser's dozen lines do not fit the Status area: "Details" shows them
// whole, and a notice that fits has no such button.
TEST(LauncherFrame, ANoticeTallerThanTheStatusAreaReadsWholeInDetails) {
    FrameFixture f;
    f.app.state.notice = "Settings saved";
    f.ui.frame(2);
    // Lookup by find gives null for a label that is not drawn, so this checks that the button is
    // missing altogether.
    EXPECT_EQ(f.ui.find(launcher::noticeDetailsTitle), nullptr);

    std::string notice = "Cannot load preferences. Correct the reported file and restart.";
    // Twelve lines after the opening one make thirteen in all, the number the height is checked
    // against below.
    for (int line = 1; line <= 12; ++line)
        notice += "\nsettings.toml line " + std::to_string(line) + ": unexpected value";
    f.app.state.notice = notice;
    f.ui.frame(2);
    f.ui.click(launcher::noticeDetailsTitle);
    f.ui.frame(2);
    ImGuiWindow const* const details = ImGui::GetTopMostPopupModal();
    ASSERT_NE(details, nullptr);
    EXPECT_GE(details->ContentSize.y, 13 * ImGui::GetFontSize()) << "all thirteen lines";
    // ScrollMax is how far a window can scroll, so 0 means that its content fits whole.
    EXPECT_EQ(details->ScrollMax.y, 0.0f) << "read without scrolling";
    EXPECT_TRUE(f.ui.shows("settings.toml line 12: unexpected value"));
    f.ui.click("Close");
    f.ui.frame();
    EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr);
}

TEST(LauncherFrame, SetupShowsItsBarElapsedTimeAndWholeStage) {
    FrameFixture f;
    f.hold();
    f.startSetup("install");
    f.ui.frame();
    ASSERT_TRUE(f.app.busy());
    // A negative fraction means that the share done is unknown, which the bar shows as a moving
    // band instead of a length.
    EXPECT_LT(f.app.busyStatus().fraction, 0.0f) << "no stage yet: a moving band";
    EXPECT_TRUE(f.ui.shows("Starting setup")) << f.ui.text();
    EXPECT_TRUE(f.ui.shows("0:00"));
    EXPECT_FALSE(f.ui.item("Cancel setup").disabled());

    // The reader takes the count and the text out of a line of this form. 2 of 6 gives the
    // fraction 0.333, shown as 33%.
    f.append("[setup 2/6] Verifying image\n");
    // 120 frames of a sixtieth of a second make the two seconds that the elapsed time is checked
    // for.
    f.ui.frame(2 * 60);
    EXPECT_FLOAT_EQ(f.app.busyStatus().fraction, 2.0f / 6.0f);
    EXPECT_TRUE(f.ui.shows("2 / 6  Verifying image")) << f.ui.text();
    EXPECT_TRUE(f.ui.shows("33%")) << f.ui.text();
    EXPECT_TRUE(f.ui.shows("0:02")) << "two seconds of the user-interface clock: " << f.ui.text();

    // Longer than two lines of the Status area: cut there with an ellipsis,
    // and the bar and its button stay below it, inside the window.
    std::string stage;
    // Forty words make 270 characters. The mark added after them can show only if the stage was
    // not cut.
    for (int i = 0; i < 40; ++i) stage += "word" + std::to_string(i) + " ";
    stage += "end-of-stage";
    f.append("[setup 3/6] " + stage + "\n");
    f.ui.frame(2);
    EXPECT_TRUE(f.ui.shows("3 / 6  word0 word1")) << f.ui.text();
    EXPECT_FALSE(f.ui.shows("end-of-stage"));
    EXPECT_TRUE(f.ui.shows("...")) << f.ui.text();
    uitest::Item const& cancel = f.ui.item("Cancel setup");
    EXPECT_TRUE(cancel.visible) << "pushed out of the Status area";
    EXPECT_LE(cancel.rect.Max.y, 700.0f);
    EXPECT_LT(f.ui.item("Disc setup").rect.Max.y, cancel.rect.Min.y) << "the navigation made room";

    struct Case {
        char const* stage;
        float fraction;
    };
    // The fraction is -1 where there is no count or the total is 0, which avoids a division by
    // zero. A step past the total is held at 1, so 9 / 4 does not overrun the bar, and a total too
    // large for an integer gives 0.
    for (Case c : {Case{"Starting setup", -1.0f}, Case{"0 / 4  x", 0.0f}, Case{"4 / 4  x", 1.0f},
                   Case{"9 / 4  more than announced", 1.0f}, Case{"3 / 0  x", -1.0f},
                   Case{"1 / 99999999999999999999999  x", 0.0f}}) {
        SCOPED_TRACE(c.stage);
        EXPECT_NEAR(launcher::stageFraction(c.stage), c.fraction, 1e-6);
    }
    // Seconds are cut, not rounded, so 59.9 is still 0:59. 754 is 12 * 60 + 34; from an hour on a
    // third part appears, as 3723 is 3600 + 2 * 60 + 3.
    EXPECT_EQ(launcher::elapsedText(59.9), "0:59");
    EXPECT_EQ(launcher::elapsedText(754), "12:34");
    EXPECT_EQ(launcher::elapsedText(3723), "1:02:03");
}

// A backend that ignores SIGTERM and one that obeys it, each with a
// grandchild holding the log open.
TEST(LauncherFrame, CancelSetupStopsTheBackendAndAllItStartedWithoutStallingTheFrame) {
    for (char const* mode : {"obey", "ignore"}) {
        SCOPED_TRACE(mode);
        FrameFixture f(stubbornBackend);
        // Also gives the later check its meaning: readiness starts true and has to be found false
        // once the cancelled setup is over.
        f.app.state.buildReady = true; // as before a rebuild; the workspace holds no build
        f.startSetup(mode);
        pid_t const group = f.framesUntilPid("backend-pid");
        ASSERT_NE(group, 0);
        // Waits until the grandchild exists. A cancel before that would not show that what the
        // backend started is stopped with it.
        f.framesUntilPid("grandchild-pid");
        f.ui.click("Cancel setup");
        auto const cancelled = std::chrono::steady_clock::now();
        f.ui.frame();
        // One cancel is enough; the button is disabled while the setup is being stopped.
        EXPECT_TRUE(f.ui.item("Cancel setup").disabled());
        EXPECT_TRUE(f.ui.shows("Cancelling setup")) << f.ui.text();

        double slowest = 0;
        while (f.app.busy() && std::chrono::steady_clock::now() - cancelled < std::chrono::seconds(10)) {
            auto const start = std::chrono::steady_clock::now();
            f.ui.frame();
            // Only the frame itself is timed. The sleep below is left out, so a frame that waits
            // for the backend stands out.
            slowest =
                std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        double const took = std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled).count();
        ASSERT_FALSE(f.app.busy());
        // SIGTERM reaches a backend that listens although the worker that
        // started it keeps SIGTERM for the frame loop.
        EXPECT_LE(took, std::string(mode) == "obey" ? 2.0 : 6.0);
        EXPECT_LT(slowest, 0.1) << "a frame waited for the backend";
        EXPECT_EQ(f.app.state.notice, "Setup cancelled.\nSetup details: " + f.ws + "/launcher-actions.log");
        // Asks about the whole group, so a grandchild that outlived the backend would fail the
        // test as well.
        EXPECT_FALSE(launcher::processes::groupAlive(group));
        EXPECT_FALSE(f.app.state.buildReady) << "readiness is recomputed";
        f.ui.frame();
        EXPECT_TRUE(f.ui.shows("Setup required"));
    }
}

TEST(LauncherFrame, ClosingDuringSetupAsksWhetherToCancelIt) {
    FrameFixture f(stubbornBackend);
    f.startSetup("obey");
    pid_t const group = f.framesUntilPid("backend-pid");
    // With unsaved changes as well, the close has two questions to ask, one after the other.
    // Either one alone would not show their order.
    f.app.state.dirty = true;

    f.events.push_back(closeEvent());
    // Two frames: the first takes the event, and the second makes sure that the question is drawn.
    f.ui.frame(2);
    EXPECT_TRUE(f.ui.shows(launcher::cancelSetupTitle)) << f.ui.text();
    f.ui.click("Keep installing");
    f.ui.frame();
    EXPECT_FALSE(f.ui.shows(launcher::cancelSetupTitle));
    EXPECT_TRUE(f.app.busy());
    EXPECT_TRUE(f.app.keepRunning());

    // A new request is needed, because "Keep installing" answered and ended the first one.
    f.events.push_back(closeEvent());
    f.ui.frame(2);
    f.ui.click("Cancel setup and close");
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (f.app.busy() && std::chrono::steady_clock::now() < deadline) f.ui.frame();
    // Once the setup is gone the same close request goes on to its next question by itself; no
    // third event is sent.
    f.ui.frame(2);
    EXPECT_FALSE(launcher::processes::groupAlive(group));
    EXPECT_TRUE(f.app.keepRunning()) << "the unsaved changes are asked about first";
    EXPECT_TRUE(f.ui.shows("Save your settings before closing?")) << f.ui.text();
    f.ui.click("Discard");
    EXPECT_FALSE(f.app.keepRunning());
}

// SDL turns SIGTERM and SIGINT into SDL_EVENT_QUIT.
TEST(LauncherFrame, AQuitDuringSetupCancelsItThenEnds) {
    FrameFixture f(stubbornBackend);
    // The backend that ignores SIGTERM is the harder case: the launcher has to stay until the
    // group is really gone, not just until it was asked to stop.
    f.startSetup("ignore");
    pid_t const group = f.framesUntilPid("backend-pid");
    f.events.push_back(quitEvent());
    f.ui.frame();
    EXPECT_FALSE(f.ui.shows(launcher::cancelSetupTitle));
    EXPECT_TRUE(f.framesUntilClosed(10));
    // rfind with position 0 tests for a prefix. The rest of the notice names a log in the scratch
    // folder.
    EXPECT_EQ(f.app.state.notice.rfind("Setup cancelled.", 0), 0u) << f.app.state.notice;
    EXPECT_FALSE(launcher::processes::groupAlive(group));
}

TEST(LauncherFrame, TheGameIsNeverStoppedByACloseOrAQuit) {
    FrameFixture f;
    {
        std::lock_guard lock(f.runner.mutex);
        // No game is started; the runner's fields only say that one is running. The launcher
        // decides by them.
        f.runner.busy = true;
        f.runner.finished = false;
        f.runner.currentAction = "play";
    }
    f.events.push_back(closeEvent());
    f.ui.frame(2);
    EXPECT_TRUE(f.app.keepRunning()) << "the close button waits for the game";
    EXPECT_FALSE(f.ui.shows(launcher::cancelSetupTitle));
    // A signal ends the launcher and leaves the game running in its own group.
    f.events.push_back(quitEvent());
    f.ui.frame();
    EXPECT_FALSE(f.app.keepRunning());
    EXPECT_FALSE(f.ui.shows(launcher::cancelSetupTitle));
    // False means that nothing was cancelled. The refusal comes from the runner itself, so it does
    // not depend on which button or event led here.
    EXPECT_FALSE(f.runner.cancel()) << "a game is never stopped by the launcher";
    std::lock_guard lock(f.runner.mutex);
    f.runner.busy = false;
}

TEST(LauncherFrame, PlayWithAChangedBuildShowsSetupRequired) {
    FrameFixture f;
    // Readiness is remembered from an earlier check and may be out of date. The workspace holds no
    // build, so starting the game has to look again and correct it.
    f.app.state.buildReady = true; // as at start, before the executable changed
    f.app.state.page = 0;
    f.ui.frame();
    f.ui.click("Play game");
    f.runUntilIdle();
    EXPECT_EQ(f.app.state.notice, "Build is missing or changed");
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("Setup required"));
    EXPECT_TRUE(f.ui.item("Play game").disabled());
}

TEST(LauncherFrame, AGameThatFailsAfterTheSaveLeavesNothingUnsaved) {
    FrameFixture f;
    fs::copy_file(ACTIONS_FIXTURES "/game.sh", f.scratch.path / "game-source");
    // The status the game is to end with, which the notice below has to repeat.
    test_files::put(f.scratch.path / "game-exit-code", "3\n");
    // A real setup rather than a flag set by hand: Play checks the build again and would refuse
    // before it started the game.
    f.startSetup("install");
    f.runUntilIdle();
    ASSERT_TRUE(f.app.state.buildReady) << f.app.state.notice;

    f.app.state.dirty = true;
    f.app.state.page = 0;
    f.ui.frame();
    f.ui.click("Play game");
    f.runUntilIdle();
    EXPECT_EQ(f.app.state.notice, "Process exited with code 3. See " + f.ws + "/launcher-process.log");
    // Unsaved changes follow the save and not the outcome of the game, so a status of 3 does not
    // bring them back.
    EXPECT_FALSE(f.app.state.dirty) << "the files were written before the game ran";
    f.events.push_back(closeEvent());
    f.ui.frame();
    EXPECT_FALSE(f.app.keepRunning()) << "nothing to ask about";
}

// Leaves `value` typed into a ticked cheat's value field, still being edited.
void typeCheatValue(FrameFixture& f, std::string const& value) {
    // The four question marks are the part of the code that the player's value fills, here from 1
    // to 9999. This is what gives the cheat a value field.
    f.app.stores.cheats = launcher::parseCheats("[Max HP]\nOptionRange = 1:9999\n8009C6E4 ????\n");
    f.app.stores.cheats.entries[0].enabled = true;
    f.app.state.page = 4;
    f.ui.frame(2);
    f.ui.click("##value");
    // No Enter follows, so the edit is still open when this returns and the callers decide what
    // ends it.
    f.ui.type(value);
}

// A value typed into a field is taken when its edit ends; a close while it
// is being typed ends the edit first, as Enter would.
TEST(LauncherFrame, ClosingWhileTypingKeepsTheTypedValue) {
    {
        SCOPED_TRACE("a cheat's value");
        FrameFixture f;
        typeCheatValue(f, "77");
        ASSERT_FALSE(f.app.state.dirty) << "nothing is taken while typing";
        f.events.push_back(closeEvent());
        // The first frame has to end the edit before it decides about the close. In the other
        // order nothing would be unsaved yet, and the launcher would end without the value.
        f.ui.frame(2);
        EXPECT_EQ(f.app.stores.cheats.entries[0].value, 77u);
        EXPECT_TRUE(f.app.keepRunning());
        EXPECT_TRUE(f.ui.shows("Save your settings before closing?")) << f.ui.text();
        f.ui.click("Save and close");
        EXPECT_TRUE(f.framesUntilClosed(60));
        // The file holds the name, a tab and the value, so this shows that the typed 77 reached
        // the disk and not only the store.
        EXPECT_EQ(test_files::slurp(f.scratch.path / "build-release/cheats_enabled.txt"), "Max HP\t77\n");
    }
    {
        SCOPED_TRACE("a switch of page");
        FrameFixture f;
        typeCheatValue(f, "77");
        // The click takes the focus away from the field, which ends the edit before the page that
        // owns it is no longer drawn.
        f.ui.click("Graphics");
        EXPECT_EQ(f.app.state.page, 1);
        EXPECT_EQ(f.app.stores.cheats.entries[0].value, 77u);
        EXPECT_TRUE(f.app.state.dirty);
    }
    {
        SCOPED_TRACE("a slider's typed value");
        FrameFixture f;
        f.app.state.page = 1;
        f.ui.frame(2);
        // In ImGui a click with Ctrl held turns a slider into a text field.
        f.ui.ctrlClick("Resolution scale");
        // Selects the old value first, so that 5 replaces it. Typed after a 2 it would read 25.
        f.ui.press(ImGuiKey_A, true);
        f.ui.type("5");
        f.events.push_back(closeEvent());
        f.ui.frame(2);
        EXPECT_EQ(f.app.stores.settings.supersampling, 5);
        EXPECT_TRUE(f.ui.shows("Save your settings before closing?")) << f.ui.text();
        f.ui.click("Save and close");
        EXPECT_TRUE(f.framesUntilClosed(60));
        // Searched rather than compared whole, since the file holds the other settings too.
        EXPECT_NE(test_files::slurp(f.scratch.path / "build-release/settings.toml").find("supersampling = 5"),
                  std::string::npos);
    }
}

// With the window behind another, the loop sleeps with no timed wake; the
// runner's event wakes it and the next frame takes the completion.
TEST(LauncherFrame, AFinishedActionWakesTheSleepingLoopForOneFrame) {
    // The runner's wake goes through SDL's event queue, which has to be running first. The fixture
    // lives in an inner block, so its worker is gone before SDL_Quit takes the queue down.
    ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS)) << SDL_GetError();
    {
        FrameFixture f;
        std::uint32_t const wake = SDL_RegisterEvents(1);
        // Called from the worker's thread, so it does no more than push an event, which SDL allows
        // from any thread.
        f.runner.wake = [wake] {
            SDL_Event event{};
            event.type = wake;
            SDL_PushEvent(&event);
        };
        f.app.wakeEventType = wake;
        // Out of focus nothing is animated, so the pacer has no reason of its own to wake the
        // loop.
        f.app.focused = false;
        test_files::put(f.scratch.path / "game-source", "#!/bin/sh\nexit 0\n");
        f.hold();
        f.startSetup("install");
        f.ui.frame();
        ASSERT_TRUE(f.app.busy());
        // Half a second lets the loop below go to sleep first, so that the completion has to wake
        // it.
        std::thread release([&f] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            f.release();
        });

        launcher::FramePacer pacer;
        pacer.sawEvent(0);
        // After an event the pacer allows a number of frames for the interface to settle. They are
        // used up here, so that the waits below are those of a loop at rest.
        for (int i = 0; i < launcher::FramePacer::settleFrames; ++i) pacer.drewFrame();
        int wakes = 0;
        while (f.app.busy() && wakes < 50) {
            launcher::PaceState pace;
            pace.busy = true;
            pace.focused = f.app.focused;
            pace.animating = f.app.animating();
            pace.progressPollMs = -1; // the test's log clock always allows a read
            // -1 means to wait without a limit. Any other number would be a timed wake, with the
            // launcher drawing frames behind another window.
            ASSERT_EQ(pacer.waitMs(pace, 60'000), -1) << "a timed wake";
            SDL_Event event;
            // The loop itself would wait forever; the 30 seconds only keep a lost wake from
            // hanging the test.
            ASSERT_TRUE(SDL_WaitEventTimeout(&event, 30'000)) << "no event from the runner";
            ++wakes;
            bool finished = false;
            {
                // Read before the frame, which takes the result. If the work was finished by now,
                // this one frame has to make the launcher idle; other events from the runner may
                // come earlier.
                std::lock_guard lock(f.runner.mutex);
                finished = f.runner.finished;
            }
            f.events.push_back(event);
            f.ui.frame();
            if (finished) {
                EXPECT_FALSE(f.app.busy()) << "the frame after the completion's event took it";
            }
        }
        release.join();
        EXPECT_FALSE(f.app.busy());
        EXPECT_EQ(f.app.state.notice, "Disc setup complete.");
    }
    SDL_Quit();
}

TEST(LauncherFrame, F11AndThePadsBackSwitchFullscreenUnlessAKeyIsBeingCaptured) {
    FrameFixture f;
    f.init();
    int toggles = 0;
    // Replaces the window call with a counter, as there is no window to switch.
    f.app.toggleFullscreen = [&toggles] { ++toggles; };
    SDL_Event f11{};
    f11.type = SDL_EVENT_KEY_DOWN;
    f11.key.scancode = SDL_SCANCODE_F11;
    SDL_Event back{};
    back.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    back.gbutton.button = SDL_GAMEPAD_BUTTON_BACK;
    f.events = {f11, back};
    f.ui.frame();
    EXPECT_EQ(toggles, 2);

    // Waiting for a key, F11 is the key the player chose.
    f.app.state.page = 3;
    // Arms the first column of the first key row, the same as a click on its button. The captured
    // name is checked in keys[0].primary below.
    f.app.capture.click(0, 0);
    f.events = {f11};
    f.ui.frame();
    EXPECT_EQ(toggles, 2);
    EXPECT_FALSE(f.app.capture.armed());
    EXPECT_EQ(f.app.stores.keyboard.keys[0].primary, "F11");
}

// SIGTERM, SIGINT and SIGHUP (which the launcher turns into SIGTERM) reach the
// frame as SDL_EVENT_QUIT.
TEST(LauncherFrame, ASignalWithUnsavedChangesAsksAndASecondKeepsThemAside) {
    // Outlives the first fixture, whose scratch folder is removed with it. The kept settings wait
    // here between the two starts.
    TempDir kept;
    {
        FrameFixture f;
        f.app.stores.settings.volume = 17;
        f.app.state.dirty = true;
        f.events.push_back(quitEvent());
        f.ui.frame(2);
        EXPECT_TRUE(f.ui.shows("Save your settings before closing?"));
        EXPECT_TRUE(f.app.keepRunning());

        // The question is still open, so this one counts as the second signal: the launcher ends
        // without an answer and puts the changes aside.
        f.events.push_back(quitEvent());
        f.ui.frame();
        EXPECT_FALSE(f.app.keepRunning());
        EXPECT_FALSE(fs::exists(f.scratch.path / "build-release" / "settings.toml"))
            << "the player's files are left alone";
        ASSERT_TRUE(launcher::recoveryWaiting(f.scratch.path));
        fs::rename(f.scratch.path / launcher::recoveryFolder, kept.path / launcher::recoveryFolder);
    }

    // The next start: restored values are the stores', unsaved.
    FrameFixture next;
    // Must be in place before offerRecovery, which looks for the folder when it is called.
    fs::rename(kept.path / launcher::recoveryFolder, next.scratch.path / launcher::recoveryFolder);
    next.app.offerRecovery();
    next.ui.frame(2);
    EXPECT_TRUE(next.ui.shows("Bring them back?"));
    next.ui.click("Restore them");
    next.ui.frame();
    EXPECT_EQ(next.app.stores.settings.volume, 17) << next.app.state.notice;
    // Restoring fills the stores but writes no settings file, so the player can still discard the
    // values.
    EXPECT_TRUE(next.app.state.dirty);
    EXPECT_FALSE(launcher::recoveryWaiting(next.scratch.path));
    EXPECT_FALSE(fs::exists(next.scratch.path / "build-release" / "settings.toml"));
}

TEST(LauncherFrame, CancelAnswersTheSignalsQuestion) {
    FrameFixture f;
    f.app.state.dirty = true;
    f.events.push_back(quitEvent());
    f.ui.frame(2);
    EXPECT_TRUE(launcher::recoveryWaiting(f.scratch.path)) << "kept at the signal, before any answer";
    f.ui.click("Cancel");
    f.ui.frame(2);
    EXPECT_FALSE(f.ui.shows("Save your settings before closing?"));
    EXPECT_EQ(f.app.msUntilProgressPoll(SDL_GetTicks()), -1) << "no deadline is left running";
    EXPECT_FALSE(launcher::recoveryWaiting(f.scratch.path)) << "the player answered";
    // A later signal asks again rather than counting as the second.
    f.events.push_back(quitEvent());
    // Had Cancel left the first signal counted, this one would end the launcher instead of asking.
    f.ui.frame(2);
    EXPECT_TRUE(f.app.keepRunning());
    EXPECT_TRUE(f.ui.shows("Save your settings before closing?"));
}

TEST(LauncherFrame, ASignalWithNothingUnsavedEndsAtOnce) {
    FrameFixture f;
    f.events.push_back(quitEvent());
    f.ui.frame();
    EXPECT_FALSE(f.app.keepRunning());
    // With nothing unsaved there is nothing to keep, so the next start has no question to ask.
    EXPECT_FALSE(fs::exists(f.scratch.path / launcher::recoveryFolder));
}

TEST(LauncherFrame, ARecoveryIsNotOfferedWithThePreferencesLocked) {
    FrameFixture f;
    launcher::Stores stores;
    // The result is an error text, empty on success. The contents do not matter here, only that a
    // recovery is waiting.
    ASSERT_EQ(launcher::keepForRecovery(f.scratch.path, stores, stores), "");
    f.app.state.preferencesLoaded = false;
    f.app.offerRecovery();
    f.ui.frame(2);
    EXPECT_FALSE(f.ui.shows("Bring them back?"));
    EXPECT_TRUE(launcher::recoveryWaiting(f.scratch.path)) << "kept for a start that can take it";
}

namespace {

SDL_Event keyDown(SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.scancode = scancode;
    event.key.down = true;
    return event;
}

} // namespace

// A key capture waits on the Controls page when a question opens over it:
// the keys are the question's, never bound behind it.
TEST(LauncherFrame, AQuestionOverAKeyCaptureTakesTheKeys) {
    FrameFixture f;
    f.app.state.page = 3;
    f.ui.frame();
    // A copy of all keys, so that a binding changed in any row or column would be noticed.
    launcher::Keyboard const before = f.app.stores.keyboard;
    f.app.capture.click(0, 0);
    ASSERT_TRUE(f.app.capture.armed());
    f.app.state.dirty = true;
    // The key comes in the same batch as the close: the question is not drawn yet.
    f.events.push_back(closeEvent());
    // Queued after the close on purpose: the capture has to give way as soon as the close is
    // handled, not first when the question is on the screen.
    f.events.push_back(keyDown(SDL_SCANCODE_I));
    f.ui.frame(2);
    EXPECT_TRUE(f.ui.shows("Save your settings before closing?"));
    // Now the question is drawn. This covers the ordinary case beside that of the shared batch.
    f.events.push_back(keyDown(SDL_SCANCODE_J));
    f.ui.frame();
    EXPECT_EQ(f.app.stores.keyboard, before) << f.app.capture.controlsNotice;
    EXPECT_TRUE(f.app.keepRunning());

    f.ui.click("Cancel");
    f.ui.frame();
    // The capture was only held up by the question, not ended, so it takes the next key without a
    // new click.
    EXPECT_TRUE(f.app.capture.armed()) << "the key button still waits";
    f.events.push_back(keyDown(SDL_SCANCODE_I));
    f.ui.frame();
    EXPECT_EQ(f.app.stores.keyboard.keys[0].primary, "I") << "with the question gone, keys are bound again";
}

TEST(LauncherFrame, TheRestoreQuestionOpensOnRestoreThemAndBLeavesItForLater) {
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "Enter restores" : "B decides later");
        FrameFixture f;
        // Starts as a copy and differs in the volume alone, so the notice after a restore has one
        // setting to name.
        launcher::Stores mine = f.app.stores;
        mine.settings.volume = 17;
        ASSERT_EQ(launcher::keepForRecovery(f.scratch.path, f.app.stores, mine), "");
        f.app.offerRecovery();
        f.ui.frame(3);
        ASSERT_TRUE(f.ui.shows("Bring them back?"));
        // NavId is the item that holds ImGui's keyboard and gamepad focus. Enter acts on it, so
        // the wrong item here would give the wrong answer.
        EXPECT_EQ(GImGui->NavId, f.ui.item("Restore them").id) << "the focus starts on Restore them";
        if (restore) {
            f.ui.press(ImGuiKey_Enter);
            f.ui.frame();
            EXPECT_EQ(f.app.stores.settings.volume, 17);
            EXPECT_TRUE(f.app.state.dirty);
            EXPECT_NE(f.app.state.notice.find("volume"), std::string::npos) << f.app.state.notice;
            EXPECT_FALSE(launcher::recoveryWaiting(f.scratch.path));
        } else {
            // The right face button is ImGui's cancel on a gamepad. It closes the question without
            // answering it, so the kept settings stay on disk.
            f.ui.pad(ImGuiKey_GamepadFaceRight);
            f.ui.frame();
            EXPECT_FALSE(f.ui.shows("Bring them back?"));
            EXPECT_NE(f.app.stores.settings.volume, 17);
            EXPECT_TRUE(launcher::recoveryWaiting(f.scratch.path)) << "kept for the next start";
        }
    }
}
