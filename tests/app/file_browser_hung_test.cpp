// The launcher's file browser on a folder that never answers, as a hung
// network mount or automount: the frame goes on, says it is reading, and B,
// Cancel and the other places still work. The hold is held_folders, linked
// into this test only; a frame that waited for the folder would hang the
// test instead of failing it slowly.
#include "tests/support/held_folders.hpp"
#include "tests/support/test_files.hpp"
#include "ui/file_browser.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct HungFixture {
    test_files::TempDir dir{"hung"};
    fs::path const hung = dir.path / "nfs";
    fs::path const fine = dir.path / "home";
    launcher::PageContext context = launcher::makePageContext(1.0f);
    launcher::SetupForm form;
    std::string notice;
    uitest::Harness ui{[this] { launcher::drawFileBrowser(context, form); }};

    HungFixture() {
        test_files::put(hung / "Games" / "Duskmere.cue", "");
        test_files::put(fine / "Duskmere.cue", "");
        context.padInput = true;
        form.browser.user = "nobody-here";
        held_folders::hold(hung.string());
    }
    ~HungFixture() {
        held_folders::release();
        // The readers left behind finish once let go.
        while (held_folders::blockedNow() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void openIn(fs::path const& home) {
        form.browser.home = home.string();
        launcher::browseForFile(context, form, form.discResult, nullptr, nullptr, 0,
                                {"Choose the disc image", "cue;bin;iso;chd", ""});
    }
    // Frames until the browser shows `folder` read; false after a long while.
    bool framesUntilShown(fs::path const& folder) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            ui.frame();
            if (!form.browser.reading() && form.browser.listing().folder == folder.string()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

} // namespace

TEST(HungFolder, TheBrowserSaysItIsReadingAndBStillClosesIt) {
    HungFixture f;
    f.openIn(f.hung);
    f.ui.frame(3);
    EXPECT_TRUE(f.form.browser.reading());
    EXPECT_TRUE(f.ui.shows("Reading " + f.hung.string() + "…")) << f.ui.text();
    f.ui.pad(ImGuiKey_GamepadFaceRight);
    f.ui.frame();
    EXPECT_FALSE(f.form.browser.isOpen()) << "B leaves a browser still waiting for its first folder";
    EXPECT_TRUE(f.form.apply(f.form.discResult, f.form.discPath, f.notice) || f.form.openDialogs == 0);
    EXPECT_EQ(f.form.openDialogs, 0);
}

TEST(HungFolder, ThePlayerGoesElsewhereWhileAFolderHangs) {
    HungFixture f;
    f.openIn(f.fine);
    ASSERT_TRUE(f.framesUntilShown(f.fine));
    f.form.browser.enter(f.hung.string());
    f.ui.frame(2);
    EXPECT_TRUE(f.form.browser.reading());
    // A place, or B from what is shown, reads another folder meanwhile.
    f.form.browser.enter(f.fine.string());
    ASSERT_TRUE(f.framesUntilShown(f.fine));
    EXPECT_EQ(f.form.browser.listing().entries.size(), 1u);

    // The hung read, let go at last, is not shown over the later one.
    held_folders::release();
    while (held_folders::blockedNow() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    f.ui.frame(3);
    EXPECT_EQ(f.form.browser.listing().folder, f.fine.string());
}

TEST(HungFolder, HungReadersAreBoundedAndALaterReadWaitsForOne) {
    HungFixture f;
    f.openIn(f.fine);
    ASSERT_TRUE(f.framesUntilShown(f.fine));
    for (int i = 0; i < launcher::FolderReader::maxReaders + 3; ++i) {
        f.form.browser.enter((f.hung / ("sub" + std::to_string(i))).string());
        f.ui.frame();
    }
    f.form.browser.enter(f.fine.string());
    f.ui.frame(3);
    EXPECT_LE(held_folders::mostBlocked(), launcher::FolderReader::maxReaders);
    EXPECT_TRUE(f.form.browser.reading()) << "every reader is held: the latest read waits for one";

    held_folders::release();
    ASSERT_TRUE(f.framesUntilShown(f.fine));
}

TEST(HungFolder, AFolderThatAnswersLateIsShownWhenItDoes) {
    HungFixture f;
    f.openIn(f.hung);
    f.ui.frame(2);
    ASSERT_TRUE(f.form.browser.reading());
    held_folders::release();
    ASSERT_TRUE(f.framesUntilShown(f.hung));
    ASSERT_EQ(f.form.browser.listing().entries.size(), 1u);
    EXPECT_EQ(f.form.browser.listing().entries[0].name, "Games");
}
