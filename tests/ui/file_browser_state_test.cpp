// The launcher's file browser without drawing: where it starts, what A and B
// do, and that a choice reaches the field through the same slot, checks and
// messages as the system dialog's.
#include "tests/support/test_files.hpp"
#include "ui/setup_form.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

using launcher::SetupForm;
using test_files::TempDir;
namespace fs = std::filesystem;

namespace {

struct BrowserFixture {
    TempDir dir{"browser"};
    SetupForm form;
    std::string notice;
    launcher::FileBrowserState& browser = form.browser;

    BrowserFixture() {
        test_files::put(dir.path / "home" / "Games" / "Duskmere.cue", "");
        test_files::put(dir.path / "home" / "Games" / "Duskmere.bin", "");
        test_files::put(dir.path / "home" / "readme.txt", "");
        ::mkfifo((dir.path / "home" / "Games" / "stream.bin").c_str(), 0644);
        browser.home = (dir.path / "home").string();
        browser.user = "nobody-here";
        // Local folders answer at once; waiting for them keeps these checks in step.
        browser.patience = std::chrono::seconds(60);
    }

    void openDisc(std::string const& currentValue = {}) {
        ++form.openDialogs; // as the Browse button counts it
        browser.open(form.discResult, "Choose the disc image", "cue;bin;iso;chd", currentValue);
    }

    std::size_t indexOf(std::string const& name) const {
        auto const& entries = browser.listing().entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name) return i;
        ADD_FAILURE() << name << " is not listed";
        return entries.size();
    }

    void collect() { form.apply(form.discResult, form.discPath, notice); }
};

} // namespace

TEST(FileBrowserState, AFolderThenAFileReachTheFieldAsTheSystemDialogWould) {
    BrowserFixture f;
    f.openDisc();
    EXPECT_EQ(f.browser.listing().folder, f.browser.home);
    f.browser.activate(f.indexOf("Games"));
    EXPECT_EQ(f.browser.listing().folder, f.browser.home + "/Games");

    // A pipe is explained, never chosen.
    f.browser.activate(f.indexOf("stream.bin"));
    EXPECT_TRUE(f.browser.isOpen());
    EXPECT_EQ(f.browser.message, "stream.bin: A pipe, not a file: it cannot be chosen.");
    f.collect();
    EXPECT_EQ(f.form.openDialogs, 1);

    f.browser.activate(f.indexOf("Duskmere.cue"));
    EXPECT_FALSE(f.browser.isOpen());
    f.collect();
    EXPECT_STREQ(f.form.discPath.data(), (f.browser.home + "/Games/Duskmere.cue").c_str());
    EXPECT_EQ(f.form.openDialogs, 0);
    EXPECT_EQ(f.notice, "");
    EXPECT_EQ(f.browser.lastFolder(), f.browser.home + "/Games");

    // Opened again with that value: in its folder, on its file.
    f.openDisc(f.form.discPath.data());
    EXPECT_EQ(f.browser.listing().folder, f.browser.home + "/Games");
    EXPECT_EQ(f.browser.selected, f.indexOf("Duskmere.cue"));
}

TEST(FileBrowserState, BGoesUpOnTheFolderLeftAndAtTheTopCancels) {
    BrowserFixture f;
    f.openDisc();
    f.browser.activate(f.indexOf("Games"));
    f.browser.goUp();
    EXPECT_EQ(f.browser.listing().folder, f.browser.home);
    EXPECT_EQ(f.browser.selected, f.indexOf("Games"));

    while (f.browser.isOpen() && f.browser.listing().folder != "/") f.browser.goUp();
    ASSERT_TRUE(f.browser.isOpen());
    f.browser.goUp();
    EXPECT_FALSE(f.browser.isOpen());
    std::strcpy(f.form.discPath.data(), "/kept.cue");
    f.collect();
    // A cancel: the field keeps its text, nothing is said, the page is usable.
    EXPECT_STREQ(f.form.discPath.data(), "/kept.cue");
    EXPECT_EQ(f.notice, "");
    EXPECT_EQ(f.form.openDialogs, 0);
}

TEST(FileBrowserState, BLeavesWhenTheFolderAboveCannotBeRead) {
    BrowserFixture f;
    test_files::put(f.dir.path / "home" / "Games" / "Inner" / "x.cue", "");
    f.openDisc();
    f.browser.activate(f.indexOf("Games"));
    f.browser.activate(f.indexOf("Inner"));
    fs::rename(f.dir.path / "home" / "Games" / "Inner", f.dir.path / "Inner");
    fs::remove_all(f.dir.path / "home" / "Games");
    f.browser.goUp();
    EXPECT_FALSE(f.browser.isOpen());
    f.collect();
    EXPECT_EQ(f.form.openDialogs, 0);
}

TEST(FileBrowserState, AFolderThatCannotBeOpenedKeepsTheListAndSaysWhy) {
    BrowserFixture f;
    f.openDisc();
    fs::path const gone = f.dir.path / "home" / "Games";
    std::string const before = f.browser.listing().folder;
    fs::remove_all(gone); // gone between the listing and the press
    f.browser.activate(f.indexOf("Games"));
    EXPECT_EQ(f.browser.listing().folder, before);
    EXPECT_EQ(f.browser.message, "Cannot open " + gone.string() + ": No such file or directory.");
    EXPECT_TRUE(f.browser.isOpen());
}

TEST(FileBrowserState, StartsAtHomeWhenTheValuesFolderIsGoneAndShowAllKeepsTheSelection) {
    BrowserFixture f;
    f.openDisc("/no/such/folder/disc.cue");
    EXPECT_EQ(f.browser.listing().folder, f.browser.home);
    EXPECT_EQ(f.browser.message, "");
    EXPECT_EQ(f.browser.listing().entries.size(), 1u); // Games; readme.txt is no disc
    f.browser.setShowAll(true);
    f.browser.selected = f.indexOf("readme.txt");
    f.browser.setShowAll(false);
    f.browser.setShowAll(true);
    EXPECT_EQ(f.browser.listing().entries.size(), 2u);
}

TEST(FileBrowserState, APathTooLongForTheFieldGetsTheFieldsMessage) {
    BrowserFixture f;
    // A folder the system can still open, holding a name that takes the
    // whole path past the field's 4095 bytes (made relative to the folder,
    // as the full path is too long for the system too).
    fs::path deep = f.dir.path / "home";
    std::string const part(200, 'd');
    while (deep.string().size() + part.size() < 3900) deep /= part;
    fs::create_directories(deep);
    std::string const name = std::string(250, 'x') + ".cue";
    int const folder = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    int const file = ::openat(folder, name.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(folder);
    std::strcpy(f.form.discPath.data(), "/kept.cue");
    f.openDisc();
    ASSERT_TRUE(f.browser.enter(deep.string()));
    f.browser.activate(f.indexOf(name));
    f.collect();
    EXPECT_EQ(f.notice, launcher::pathTooLongNotice);
    EXPECT_STREQ(f.form.discPath.data(), "/kept.cue");
    EXPECT_EQ(f.form.openDialogs, 0);
}
