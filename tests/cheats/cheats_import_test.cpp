// Importing a cheat file through the whole frame: the page's button, the
// dialog's answer collected before the next frame, the import and its
// notice in the footer.
#include "app/launcher.hpp"
#include "tests/support/test_files.hpp"
#include "ui_harness.hpp"

#include <SDL3/SDL_hints.h>
#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;
using test_files::put;
using test_files::TempDir;

// Goes straight into app.state.page, so it has to match the index the launcher gives the Cheats
// page; with another number the clicks would not find their controls.
constexpr int cheatsPage = 4;

// Runs the whole launcher over a scratch folder. Members are built in the order written: ws,
// runner and progress read scratch.path, app takes the objects above it, and the callback in ui
// draws app, so scratch has to stay first.
struct ImportFixture {
    TempDir scratch;
    std::string const ws = scratch.path.string();
    launcher::ActionRunner runner{"/bin/false", "backend", ws};
    launcher::SetupProgress progress{scratch.path / "launcher-process.log"};
    launcher::CoverImage cover;
    launcher::Launcher app{ws, runner, progress, cover, nullptr, launcher::makePageContext(1.0f)};
    uitest::Harness ui{[this] { app.draw(); }};

    ImportFixture() {
        // The file has to be on disk before bundledCheats reads it. Its one entry, Packaged, is
        // what a failed import is later expected to leave in place.
        put(scratch.path / launcher::bundledCheatsPath, "[Packaged]\n8009C6E4 03E7\n");
        app.stores.cheats = launcher::bundledCheats(scratch.path);
        app.state.preferencesLoaded = true;
        app.state.page = cheatsPage;
        // The launcher's own steps ahead of drawing. They let a frame collect an answer that the
        // dialog callback left behind, so answer() needs just one frame.
        ui.before = [this] {
            app.beginFrame();
            app.beforeFrame();
        };
        ui.frame();
    }

    // The dialog's answer as SDL hands it over: a chosen file, or a cancel.
    void answer(std::string const& path) {
        // Takes the place of the button's click, which would have counted the dialog as open;
        // handling the answer counts it down again, hence the tests' expectation of 0.
        ++app.form.openDialogs;
        // SDL passes a list ended by a null entry. An empty path makes the first entry null, which
        // is how SDL reports a cancel; a null list would mean an error instead.
        char const* files[] = {path.empty() ? nullptr : path.c_str(), nullptr};
        launcher::browseCallback(&app.form.cheatResult, files, 0);
        ui.frame();
    }
};

} // namespace

TEST(CheatsImport, EachOutcomeHasItsNotice) {
    struct Case {
        char const* name;
        char const* file;
        std::string content; // "" with `directory`: a directory of that name
        bool directory;
        std::string notice;
        bool imported;
    };
    // The notice counts sections, not usable cheats: the kernel write and the Assembly entry bring
    // the total to 3.
    std::string const oneUsableTwoNot = "[Mine\\Max HP]\nOptionRange = 1:9999\n8009C6E4 ????\n"
                                        "[Mine\\Kernel]\n80000100 0001\n[Asm]\nType = Assembly\n8009C6E4 0001\n";
    // The "missing" case has no content and is no directory, so nothing is created for it. 1048577
    // bytes is 1024 * 1024 + 1, one more than the limit allows.
    for (Case const& c : {
             Case{"imported", "mine.cht", oneUsableTwoNot, false, "Imported 3 cheats. Tick the ones to use.", true},
             Case{"every cheat unusable", "bad.cht", "[Kernel]\n80000100 0001\n", false,
                  "Imported 1 cheats. Tick the ones to use.", true},
             Case{"missing", "gone.cht", "", false, "Cannot find gone.cht", false},
             Case{"no sections", "notes.cht", "; only a comment\n", false, "No cheats found in notes.cht.", false},
             Case{"too large", "big.cht", std::string(1048577, ';'), false,
                  "big.cht is larger than 1 MiB and is not a cheat file.", false},
             Case{"unreadable", "folder.cht", "", true, "Cannot read folder.cht: it is not a regular file", false},
         }) {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        fs::path const file = f.scratch.path / "chosen" / c.file;
        if (c.directory)
            fs::create_directories(file);
        else if (!c.content.empty())
            put(file, c.content);
        f.answer(file.string());
        EXPECT_EQ(f.app.state.notice, c.notice);
        EXPECT_EQ(f.app.state.dirty, c.imported);
        EXPECT_EQ(f.app.stores.cheats.imported, c.imported);
        EXPECT_EQ(f.app.form.openDialogs, 0);
        if (!c.imported) {
            ASSERT_EQ(f.app.stores.cheats.entries.size(), 1u) << "a failed import keeps the catalogue";
            EXPECT_EQ(f.app.stores.cheats.entries[0].name, "Packaged");
        }
        f.ui.frame();
        EXPECT_TRUE(f.ui.shows(c.notice)) << "the footer shows it\n" << f.ui.text();
        EXPECT_EQ(f.ui.find("Use built-in cheats") != nullptr, c.imported);
    }
}

TEST(CheatsImport, CancelChangesNothingAndDialogFailureIsShown) {
    ImportFixture f;
    // A marker: the cancel has to leave it alone, and the failing dialog has to replace it.
    f.app.state.notice = "Earlier notice";
    f.answer("");
    EXPECT_EQ(f.app.state.notice, "Earlier notice");
    EXPECT_FALSE(f.app.state.dirty);
    EXPECT_EQ(f.app.form.openDialogs, 0);

    // The real button, with no dialog implementation to answer: SDL calls
    // back at once with its error.
    SDL_SetHint(SDL_HINT_FILE_DIALOG_DRIVER, "none");
    f.ui.click("Import cheat file");
    f.ui.frame();
    EXPECT_EQ(f.app.form.openDialogs, 0);
    EXPECT_NE(f.app.state.notice, "Earlier notice");
    EXPECT_FALSE(f.app.state.notice.empty());
    EXPECT_FALSE(f.app.state.dirty);
    EXPECT_FALSE(f.app.stores.cheats.imported);
    // Hints belong to the process, so without the reset later tests would run with no dialog
    // driver too.
    SDL_ResetHint(SDL_HINT_FILE_DIALOG_DRIVER);
}

TEST(CheatsImport, TickingOnThePageMarksUnsavedChanges) {
    ImportFixture f;
    f.ui.click("##on");
    EXPECT_TRUE(f.app.stores.cheats.entries[0].enabled);
    EXPECT_TRUE(f.app.state.dirty);
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("Unsaved changes"));
}
