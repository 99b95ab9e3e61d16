// The launcher's own file browser in the whole frame, driven through ImGui's
// gamepad keys as the SDL backend feeds them: it opens for the pad, walks
// folders with A and B, pages with the shoulders, explains what cannot be
// chosen, fits the small screens, and hands its choice to the field or the
// cheat import as the system dialog would.
#include "app/launcher.hpp"
#include "tests/support/test_files.hpp"
#include "ui/file_browser.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

namespace fs = std::filesystem;
using launcher::Launcher;
using test_files::TempDir;

// A whole launcher on a temporary workspace, with a second temporary folder as the browser's home.
// Members are built in the order declared, and app is built from ws, runner, progress and cover,
// so those have to stay above it.
struct BrowserFixture {
    TempDir scratch;
    std::string const ws = scratch.path.string();
    TempDir home{"home"};
    launcher::ActionRunner runner{"/bin/sh", ACTIONS_FIXTURES "/backend.sh", ws};
    launcher::SetupProgress progress{scratch.path / "launcher-process.log"};
    launcher::CoverImage cover;
    Launcher app{ws, runner, progress, cover, nullptr, launcher::makePageContext(1.0f)};
    uitest::Harness ui;

    explicit BrowserFixture(float width = 1280, float height = 800) : ui([this] { app.draw(); }, width, height) {
        app.state.preferencesLoaded = true;
        // The tests look for the Browse buttons on this page, so it has to be the current one
        // before the first frame.
        app.state.page = launcher::setupPage;
        app.form.browser.home = home.path.string();
        app.form.browser.user = "nobody-here";
        // Local folders answer at once; waiting for them keeps these checks in step.
        app.form.browser.patience = std::chrono::seconds(60);
        ui.before = [this] {
            app.beginFrame();
            app.beforeFrame();
        };
        // Not empty: the disc check would refuse an empty file and disable Install.
        test_files::put(home.path / "Games" / "Duskmere.cue", "a stand-in, no disc image\n");
        test_files::put(home.path / "Games" / "notes.txt", "");
        // mkfifo creates no folders, so it comes after the puts that fill Games. The .bin ending
        // gets the pipe past the disc filter and into the list, where the browser has to refuse it
        // for being a pipe.
        EXPECT_EQ(::mkfifo((home.path / "Games" / "stream.bin").c_str(), 0644), 0);
        ui.frame();
    }

    launcher::FileBrowserState const& browser() const { return app.form.browser; }
    // Tells what the last frame drew, while isOpen tells the present state. The two can differ
    // until another frame has run, which is why the tests draw one before asking this.
    bool browserShown() const { return ui.find("Show all files") != nullptr; }

    // The entry the pad's focus is on, by its name.
    std::string focusedEntry() const {
        // The focus may be nowhere or on a button beside the list; both give an empty name.
        // Otherwise the name comes from the browser's selected index, so a match also shows that
        // the selection follows the focus.
        uitest::Item const* at = ui.padFocus();
        if (at == nullptr || !at->labelled("##entry")) return {};
        // Guards against an index past the end, as with an empty listing.
        return browser().selected < browser().listing().entries.size()
                   ? browser().listing().entries[browser().selected].name
                   : std::string();
    }

    // A failed ASSERT returns from this helper only, and the calling test runs on, so later
    // failures in a test may stem from here.
    void openByPad(char const* button) {
        ASSERT_GE(ui.padTo(button), 0);
        ui.pad(ImGuiKey_GamepadFaceDown);
        ASSERT_TRUE(browser().isOpen());
        ui.frame();
        ASSERT_TRUE(browserShown());
    }
};

} // namespace

TEST(FileBrowser, PadPicksTheDiscFolderByFolderAndThePipeIsExplained) {
    BrowserFixture f;
    f.openByPad("Browse##disc");
    EXPECT_TRUE(f.ui.shows("Choose the disc image"));
    EXPECT_EQ(f.focusedEntry(), "Games");
    f.ui.pad(ImGuiKey_GamepadFaceDown);
    f.ui.frame(); // the focus lands on the new folder's first entry
    EXPECT_EQ(f.browser().listing().folder, f.home.path.string() + "/Games");
    EXPECT_EQ(f.focusedEntry(), "Duskmere.cue");

    f.ui.pad(ImGuiKey_GamepadDpadDown);
    // One step is enough because notes.txt is filtered out, leaving the pipe right after the cue
    // file.
    EXPECT_EQ(f.focusedEntry(), "stream.bin");
    EXPECT_TRUE(f.ui.shows("A pipe, not a file: it cannot be chosen."));
    // Focusing the pipe already shows the reason; pressing A on it must keep the browser open and
    // repeat the reason with the file's name in front.
    f.ui.pad(ImGuiKey_GamepadFaceDown);
    EXPECT_TRUE(f.browser().isOpen());
    EXPECT_TRUE(f.ui.shows("stream.bin: A pipe, not a file: it cannot be chosen."));

    f.ui.pad(ImGuiKey_GamepadDpadUp);
    f.ui.pad(ImGuiKey_GamepadFaceDown);
    f.ui.frame();
    // A choice has three effects to check: the path is in the field, the count of open dialogs is
    // back to zero, and the page takes input again.
    EXPECT_STREQ(f.app.form.discPath.data(), (f.home.path / "Games" / "Duskmere.cue").c_str());
    EXPECT_EQ(f.app.form.openDialogs, 0);
    EXPECT_FALSE(f.browserShown());
    EXPECT_FALSE(f.ui.item("Install game").disabled());
}

TEST(FileBrowser, BClimbsToTheTopAndThenClosesLeavingTheFieldAlone) {
    BrowserFixture f;
    // A value the browser did not put there, so that a cancel which cleared or rewrote the field
    // would show.
    std::strcpy(f.app.form.discPath.data(), "relative.cue");
    f.openByPad("Browse##disc");
    EXPECT_TRUE(f.ui.item("Install game").disabled()) << "the page is inert while the browser is open";
    // Only a limit on the presses, so that a browser that never closes fails the test instead of
    // looping forever. A workspace of /tmp/x has two slashes and allows ten presses.
    std::size_t const depth = static_cast<std::size_t>(std::count(f.ws.begin(), f.ws.end(), '/')) + 8;
    std::size_t presses = 0;
    while (f.browser().isOpen() && presses++ < depth) {
        f.ui.pad(ImGuiKey_GamepadFaceRight);
        // Each step up lands on the folder it left.
        if (f.browser().isOpen() && f.browser().listing().folder == f.home.path.parent_path().string()) {
            // Checked for the one step from home to its parent, whose other contents the test does
            // not control.
            EXPECT_EQ(f.focusedEntry(), f.home.path.filename().string());
        }
    }
    EXPECT_FALSE(f.browser().isOpen());
    f.ui.frame();
    EXPECT_FALSE(f.browserShown());
    EXPECT_STREQ(f.app.form.discPath.data(), "relative.cue");
    EXPECT_EQ(f.app.state.notice, "");
    EXPECT_FALSE(f.ui.item("Install game").disabled());
}

TEST(FileBrowser, ShouldersPageThroughALongListAndKeepTheFocusInSight) {
    BrowserFixture f;
    // The numbers carry no leading zeros, so the expected names hold only if the list sorts by
    // number: as plain text, "disc 10" would come before "disc 2".
    for (int i = 1; i <= 300; ++i) test_files::put(f.home.path / "Many" / ("disc " + std::to_string(i) + ".iso"), "");
    f.openByPad("Browse##disc");
    f.ui.pad(ImGuiKey_GamepadDpadDown); // Games to Many
    ASSERT_EQ(f.focusedEntry(), "Many");
    f.ui.pad(ImGuiKey_GamepadFaceDown);
    f.ui.frame();
    ASSERT_EQ(f.focusedEntry(), "disc 1.iso");

    f.ui.pad(ImGuiKey_GamepadR1);
    f.ui.frame();
    // The selection started at index 0, so the index after one press is also the number of rows a
    // page moves.
    std::size_t const page = f.browser().selected;
    EXPECT_GT(page, 5u);
    // Indexes count from 0 and names from 1: index 20 would be "disc 21.iso".
    EXPECT_EQ(f.focusedEntry(), "disc " + std::to_string(page + 1) + ".iso");
    ASSERT_NE(f.ui.padFocus(), nullptr);
    EXPECT_TRUE(f.ui.padFocus()->visible);
    // Far more than the list needs: at six rows a press, 80 presses make 480 rows against 299. The
    // focus has to stop on the last entry, not wrap round.
    for (int i = 0; i < 80; ++i) f.ui.pad(ImGuiKey_GamepadR1);
    f.ui.frame();
    EXPECT_EQ(f.focusedEntry(), "disc 300.iso");
    EXPECT_TRUE(f.ui.padFocus()->visible);
    f.ui.pad(ImGuiKey_GamepadL1);
    f.ui.frame();
    // Back one page from the last index, 299: with a page of 20 that is 279.
    EXPECT_EQ(f.browser().selected, 299 - page);
    // The page did not turn: the browser holds the shoulders.
    EXPECT_EQ(f.app.state.page, launcher::setupPage);
}

TEST(FileBrowser, FitsTheHandheldAndTheSmallestScreens) {
    // Naming std::pair in the first element fixes the type of the list, which the bare braces
    // after it rely on.
    for (auto const& [width, height] : {std::pair{1280.0f, 800.0f}, {760.0f, 600.0f}, {910.0f, 512.0f}}) {
        // The size is handed to the harness when it is built, so each screen gets a fixture of its
        // own.
        BrowserFixture f(width, height);
        f.openByPad("Browse##disc");
        ImRect const screen(0, 0, width, height);
        for (char const* label : {"Show all files", "Cancel", "Home"}) {
            uitest::Item const& item = f.ui.item(label);
            EXPECT_TRUE(screen.Contains(item.rect)) << label << " at " << width << "x" << height;
            EXPECT_TRUE(item.visible) << label << " at " << width << "x" << height;
        }
        // The expected text comes from the launcher's own function, so rewording the hints does
        // not break this check.
        EXPECT_TRUE(f.ui.shows(launcher::browserHintsText(launcher::PadLayout{})));
    }
}

TEST(FileBrowser, ShowAllFilesListsTheRest) {
    BrowserFixture f;
    f.openByPad("Browse##disc");
    // Enters Games, the folder that holds notes.txt; its absence is checked first so that the
    // click is what brings it in.
    f.ui.pad(ImGuiKey_GamepadFaceDown);
    f.ui.frame();
    EXPECT_FALSE(f.ui.shows("notes.txt"));
    f.ui.click("Show all files");
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("notes.txt"));
}

TEST(FileBrowser, InGameModeTheMouseGetsItTooAndTheCheatImportTakesItsChoice) {
    BrowserFixture f;
    // One heading with one code line, which is the single cheat counted in the notice below.
    test_files::put(f.home.path / "mine.cht", "[Infinite oil]\n80012340 0063\n");
    // The browser is opened by a mouse click here, so it is game mode and not the pad that has to
    // bring it up in place of the system dialog.
    f.app.context.gameMode = true;
    f.app.state.page = 4;
    f.ui.frame();
    f.ui.click("Import cheat file");
    ASSERT_TRUE(f.browser().isOpen());
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("Choose a cheat file (.cht)"));
    // Only folders and cheat files.
    std::vector<std::string> shown;
    for (launcher::DirectoryEntry const& entry : f.browser().listing().entries) shown.push_back(entry.name);
    // Comparing the whole list also fixes its order, with the folder ahead of the file; the single
    // step down below depends on that.
    EXPECT_EQ(shown, (std::vector<std::string>{"Games", "mine.cht"}));
    f.ui.pad(ImGuiKey_GamepadDpadDown);
    f.ui.pad(ImGuiKey_GamepadFaceDown);
    f.ui.frame();
    EXPECT_EQ(f.app.state.notice, "Imported 1 cheats. Tick the ones to use.");
    EXPECT_TRUE(f.app.stores.cheats.imported);
    EXPECT_TRUE(f.app.state.dirty);
    EXPECT_EQ(f.app.form.openDialogs, 0);
}

TEST(FileBrowser, AQuitWhileItIsOpenClosesItAndTheLauncher) {
    for (SDL_EventType const type : {SDL_EVENT_QUIT, SDL_EVENT_WINDOW_CLOSE_REQUESTED}) {
        BrowserFixture f;
        f.openByPad("Browse##bios");
        SDL_Event event{};
        event.type = type;
        // The frame's steps are called by hand, in the order the fixture's hook uses, to put the
        // event between them. Nothing is drawn, so the browser has to close without another draw.
        f.app.beginFrame();
        f.app.handleEvent(event);
        // A signal's quit is settled when the frame begins.
        f.app.beforeFrame();
        EXPECT_FALSE(f.browser().isOpen());
        EXPECT_EQ(f.app.form.openDialogs, 0);
        EXPECT_FALSE(f.app.keepRunning()) << type;
    }
}

namespace {
// A voice that keeps what it is told to say. Queued lines are marked "message: " and all others
// "text: ", so the checks can tell an announced folder from a focused entry.
struct Transcript : launcher::Voice {
    std::vector<std::string> lines;
    void say(std::string const& text, launcher::Urgency urgency) override {
        lines.push_back((urgency == launcher::Urgency::queue ? "message: " : "text: ") + text);
    }
    // Does nothing, so lines already said stay in the record when speech is cut off.
    void hush() override {}
};
} // namespace

// The count is of what the list shows: notes.txt is not a disc image.
TEST(FileBrowser, SaysTheFolderWithItsCountThenEachEntryAsFocused) {
    BrowserFixture f;
    auto voice = std::make_unique<Transcript>();
    // Taken before the pointer is moved away: the move changes the owner, not the object's
    // address, so heard still reaches the transcript.
    Transcript& heard = *voice;
    // Can hand over the voice once only; a second call would return null. It is set before speech
    // is switched on so that it is there when a voice is wanted.
    f.app.openVoice = [&voice](std::string&) { return std::move(voice); };
    f.app.setSpeech(true, false);
    f.openByPad("Browse##disc");
    f.ui.frame();
    f.ui.pad(ImGuiKey_GamepadFaceDown);
    f.ui.frame(2);
    f.ui.pad(ImGuiKey_GamepadDpadDown);
    f.ui.frame(2);
    std::string const home = f.home.path.string();
    auto const said = [&heard](std::string const& line) {
        // Looks for the exact line anywhere in the record, so neither the order nor extra lines
        // matter.
        return std::find(heard.lines.begin(), heard.lines.end(), line) != heard.lines.end();
    };
    // One entry takes the singular and the two in Games the plural; a failure prints everything
    // heard.
    EXPECT_TRUE(said("message: " + home + ", 1 entry")) << ::testing::PrintToString(heard.lines);
    EXPECT_TRUE(said("text: Games/"));
    EXPECT_TRUE(said("message: " + home + "/Games, 2 entries"));
    EXPECT_TRUE(said("text: Duskmere.cue"));
    // An entry that cannot be chosen is spoken with its reason after the name.
    EXPECT_TRUE(said("text: stream.bin, A pipe, not a file: it cannot be chosen."));
}
