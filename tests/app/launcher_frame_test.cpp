// The whole frame with a real action runner: SDL events in, the pre-frame
// work, the pages and the footer drawn through ImGui, clicks by label. The
// setup backend is a small shell script whose pace the test controls.
#include "app/launcher.hpp"
#include "tests/support/test_files.hpp"
#include "ui_harness.hpp"

#include <SDL3/SDL_thread.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;
using launcher::Launcher;
using test_files::TempDir;

SDL_Event closeEvent() {
    SDL_Event event{};
    event.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
    return event;
}

struct FrameFixture {
    TempDir scratch;
    std::string const ws = scratch.path.string();
    launcher::ActionRunner runner{"/bin/sh", ACTIONS_FIXTURES "/backend.sh", ws};
    launcher::SetupProgress progress{scratch.path / "launcher-process.log"};
    launcher::CoverImage cover;
    Launcher app{ws, runner, progress, cover, nullptr, launcher::makePageContext(1.0f)};
    std::vector<SDL_Event> events;
    uitest::Harness ui{[this] { app.draw(); }};

    FrameFixture() {
        test_files::put(scratch.path / "game.toml", "[video]\nsupersampling = 2\n");
        app.state.preferencesLoaded = true;
        ui.before = [this] {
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

    void hold() { test_files::put(scratch.path / "hold", ""); }
    void release() { fs::remove(scratch.path / "hold"); }

    // Frames until the runner's completion has been collected.
    void runUntilIdle() {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ui.frame();
        } while (app.busy() && std::chrono::steady_clock::now() < deadline);
        ASSERT_FALSE(app.busy()) << "the action did not finish";
    }

    void startSetup(char const* mode) {
        std::snprintf(app.form.discPath.data(), app.form.discPath.size(), "%s", mode);
        app.state.page = launcher::setupPage;
        ui.frame();
        ui.click(app.state.buildReady ? "Rebuild game" : "Install game");
    }
};

} // namespace

TEST(LauncherFrame, SaveSettingsIsEnabledOnlyByItsRules) {
    struct Case {
        char const* name;
        bool dirty, loaded, dialog, busy, enabled;
    };
    for (Case c : {Case{"unsaved changes", true, true, false, false, true},
                   Case{"nothing to save", false, true, false, false, false},
                   Case{"preferences failed", true, false, false, false, false},
                   Case{"dialog open", true, true, true, false, false}, Case{"busy", true, true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        FrameFixture f;
        f.app.state.dirty = c.dirty;
        f.app.state.preferencesLoaded = c.loaded;
        f.app.form.openDialogs = c.dialog ? 1 : 0;
        if (c.busy) {
            f.hold();
            f.startSetup("install");
        }
        f.ui.frame();
        EXPECT_EQ(f.ui.item("Save settings").disabled(), !c.enabled);
        f.ui.click("Save settings");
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
    ASSERT_FALSE(f.ui.item("Restore default keys").visible);
    f.ui.wheel(f.ui.item("Keyboard and mouse buttons").centre(), -40.0f);
    f.ui.frame(2);
    ASSERT_TRUE(f.ui.item("Restore default keys").visible) << "the test needs the Controls page scrolled down";
    f.ui.click("Graphics");
    EXPECT_TRUE(f.ui.item("Widescreen (experimental)").visible);
    f.ui.click("Controls");
    EXPECT_TRUE(f.ui.item("Keyboard and mouse buttons").visible);
}

TEST(LauncherFrame, SetupShowsItsStageThenRecomputesReadiness) {
    FrameFixture f;
    test_files::put(f.scratch.path / "game-source", "#!/bin/sh\nexit 0\n");
    f.hold();
    f.startSetup("install");
    f.ui.frame();
    EXPECT_TRUE(f.app.busy());
    EXPECT_TRUE(f.app.inert());
    EXPECT_TRUE(f.ui.item("##Disc path").disabled()) << "the content is inert while setup runs";
    EXPECT_TRUE(f.ui.shows("Starting setup")) << f.ui.text();
    EXPECT_FALSE(f.ui.item("Play").disabled()) << "the navigation stays usable";

    f.release();
    f.runUntilIdle();
    EXPECT_TRUE(f.app.state.buildReady);
    EXPECT_EQ(f.app.state.notice, "Disc setup complete.");
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("Game installed"));
    EXPECT_NE(f.ui.find("Rebuild game"), nullptr);
}

TEST(LauncherFrame, FailedSetupPointsToTheBackendsLog) {
    struct Case {
        char const* mode;
        std::string message;
    };
    FrameFixture f;
    std::string const details = "\nSetup details: " + f.ws + "/launcher-actions.log";
    for (Case const& c : {Case{"fail", "Process exited with code 4. See " + f.ws + "/launcher-process.log"},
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
    for (int status : {0, 3}) {
        FrameFixture f;
        f.app.state.dirty = true;
        {
            // A finished action as the worker leaves it, with no words.
            std::lock_guard lock(f.runner.mutex);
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
    EXPECT_EQ(launcher::busyText("Game running", 0.0), "Game running.  ");
    EXPECT_EQ(launcher::busyText("Game running", 0.34), "Game running.. ");
    EXPECT_EQ(launcher::busyText("Game running", 0.67), "Game running...");
    EXPECT_EQ(launcher::busyText("Game running", 1.0), "Game running.  ");
    std::lock_guard lock(f.runner.mutex);
    f.runner.busy = false;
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
    f.app.state.dirty = true;
    f.hold();
    f.startSetup("install");
    f.events.push_back(closeEvent());
    f.ui.frame();
    EXPECT_TRUE(f.app.keepRunning());
    f.release();
    f.runUntilIdle();
    f.ui.frame(3);
    EXPECT_TRUE(f.app.keepRunning());
    EXPECT_FALSE(f.ui.shows("Save your settings before closing?")) << "no dialog later for an ignored request";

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
        EXPECT_FALSE(fs::exists(f.scratch.path / "build-release"));
    }
    {
        SCOPED_TRACE("Save and close ends in the frame that collects the saved completion");
        FrameFixture f;
        f.closeWithUnsavedChanges();
        f.ui.click("Save and close");
        EXPECT_TRUE(f.app.closeAfterSave);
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
        EXPECT_FALSE(f.app.closeAfterSave);
    }
}

TEST(LauncherFrame, DialogResultsFromAnotherThreadAreAppliedByTheFrame) {
    struct Case {
        char const* name;
        std::vector<char const*> files; // as the dialog hands them over
        bool failed;
        std::string path, notice;
    };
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
        std::snprintf(f.app.form.discPath.data(), f.app.form.discPath.size(), "/typed.cue");
        f.app.state.page = launcher::setupPage;
        f.app.form.openDialogs = 1;
        f.ui.frame();
        EXPECT_TRUE(f.ui.item("Install game").disabled());
        std::thread dialog([&] {
            if (c.failed) SDL_SetError("no portal");
            launcher::browseCallback(&f.app.form.discResult, c.failed ? nullptr : c.files.data(), 0);
            SDL_CleanupTLS(); // SDL's error text lives per thread; this one is not SDL's own
        });
        dialog.join();
        f.ui.frame();
        EXPECT_EQ(std::string(f.app.form.discPath.data()), c.path);
        EXPECT_EQ(f.app.state.notice, c.notice);
        EXPECT_EQ(f.app.form.openDialogs, 0);
        EXPECT_FALSE(f.ui.item("Install game").disabled()) << "usable again in the next frame";
    }
}

TEST(LauncherFrame, ChosenCheatFileIsImportedWithItsNotice) {
    FrameFixture f;
    fs::path const file = f.scratch.path / "mine.cht";
    test_files::put(file, "[Infinite HP]\nType = Gameshark\nActivation = EndFrame\n8009C6E4 03E7\n");
    f.app.form.openDialogs = 1;
    char const* files[] = {nullptr, nullptr};
    std::string const name = file.string();
    files[0] = name.c_str();
    launcher::browseCallback(&f.app.form.cheatResult, files, 0);
    f.ui.frame();
    EXPECT_EQ(f.app.form.openDialogs, 0);
    EXPECT_EQ(f.app.state.notice, "Imported 1 cheats. Tick the ones to use.");
    EXPECT_TRUE(f.app.state.dirty);
    EXPECT_TRUE(f.app.stores.cheats.imported);

    f.app.form.openDialogs = 1;
    std::string const missing = (f.scratch.path / "gone.cht").string();
    files[0] = missing.c_str();
    launcher::browseCallback(&f.app.form.cheatResult, files, 0);
    f.ui.frame();
    EXPECT_EQ(f.app.state.notice, "Cannot find gone.cht");
    EXPECT_EQ(f.app.stores.cheats.entries.size(), 1u) << "a failed import keeps the catalogue";
}

// The two buttons a player comes for must be on screen as their page opens,
// without scrolling, in the smallest window the launcher allows and on a
// handheld's screen, at both scales.
TEST(LauncherFrame, PlayGameAndInstallGameNeedNoScrolling) {
    struct Case {
        float width, height, scale;
    };
    for (Case const c : {Case{760, 600, 1}, Case{960, 700, 1}, Case{1280, 800, 1}, Case{1520, 1200, 2}}) {
        for (bool const ready : {true, false}) {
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
    EXPECT_EQ(f.ui.find(launcher::noticeDetailsTitle), nullptr);

    std::string notice = "Cannot load preferences. Correct the reported file and restart.";
    for (int line = 1; line <= 12; ++line)
        notice += "\nsettings.toml line " + std::to_string(line) + ": unexpected value";
    f.app.state.notice = notice;
    f.ui.frame(2);
    f.ui.click(launcher::noticeDetailsTitle);
    f.ui.frame(2);
    ImGuiWindow const* const details = ImGui::GetTopMostPopupModal();
    ASSERT_NE(details, nullptr);
    EXPECT_GE(details->ContentSize.y, 13 * ImGui::GetFontSize()) << "all thirteen lines";
    EXPECT_EQ(details->ScrollMax.y, 0.0f) << "read without scrolling";
    EXPECT_TRUE(f.ui.shows("settings.toml line 12: unexpected value"));
    f.ui.click("Close");
    f.ui.frame();
    EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr);
}
