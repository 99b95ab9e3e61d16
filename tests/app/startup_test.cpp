// Start-up loading against real workspaces: each failure alone and together,
// the notice line by line, the lock on the preferences and the first page.
#include "app/artwork.hpp"
#include "app/startup.hpp"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using test_files::put;
using test_files::TempDir;

std::string const gameToml = "[video]\nsupersampling = 3\n";
std::string const cheatFile = "[Infinite HP]\nType = Gameshark\nActivation = EndFrame\n8009C6E4 03E7\n";

// A workspace in good order: defaults, a packaged cheat file and a cover.
void goodWorkspace(fs::path const& ws) {
    put(ws / "game.toml", gameToml);
    put(ws / "assets/cheats/DUSK-04172.cht", cheatFile);
    // A 2 x 1 uncompressed true-colour TGA.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 32;
    tga += std::string("\x10\x20\x30\xff\x40\x50\x60\xff", 8);
    put(ws / "assets/setup/boxart.tga", tga);
}

// The real decoding, without a texture: no OpenGL context here.
void decodeCover(fs::path const& path) {
    launcher::artwork_detail::Pixels pixels;
    launcher::artwork_detail::decode(path, pixels);
}

struct Loaded {
    launcher::StartupState state;
    launcher::Stores stores;
};

Loaded load(fs::path const& ws, bool ready = false) {
    Loaded loaded;
    loaded.stores.settings.supersampling = 1;
    loaded.state = launcher::loadWorkspace(
        ws, loaded.stores, [ready] { return ready; }, decodeCover);
    return loaded;
}

} // namespace

TEST(Startup, GoodWorkspaceLoadsEverythingQuietly) {
    TempDir ws;
    goodWorkspace(ws.path);
    for (bool ready : {false, true}) {
        Loaded const l = load(ws.path, ready);
        EXPECT_EQ(l.state.notice, "");
        EXPECT_TRUE(l.state.preferencesLoaded);
        EXPECT_EQ(l.state.buildReady, ready);
        EXPECT_EQ(l.state.page, ready ? 0 : 5) << "Play when ready, else Disc setup";
        EXPECT_EQ(l.stores.settings.supersampling, 3);
        EXPECT_EQ(l.stores.cheats.entries.size(), 1u);
    }
}

// Each expected entry starts a line of the notice, in this order, the first
// at its very start; an entry may run over several lines (a parser's
// message does), so the last one is checked to end the notice.
void expectLinesInOrder(std::string const& notice, std::vector<std::string> const& starts, std::string const& last) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::size_t const found =
            i == 0 ? (notice.rfind(starts[i], 0) == 0 ? 0 : std::string::npos) : notice.find("\n" + starts[i], at);
        ASSERT_NE(found, std::string::npos) << "no line starting \"" << starts[i] << "\" in:\n" << notice;
        at = found + 1;
    }
    EXPECT_EQ(notice.substr(notice.size() - std::min(notice.size(), last.size())), last) << notice;
}

TEST(Startup, EachFailureJoinsTheNoticeOnItsOwnLineInStepOrder) {
    std::string const preferences = "Cannot load preferences. Correct the reported file and restart.";
    std::string const cheats = "Cannot load cheats; none will apply. ";
    struct Case {
        char const* name;
        std::function<void(fs::path const&)> spoil;
        std::vector<std::string> lines; // the start of each line
        std::string last;               // how the notice ends
        bool loaded;
    };
    std::vector<Case> const cases{
        {"corrupt settings set aside, cover missing",
         [](fs::path const& ws) {
             put(ws / "build-release/settings.toml", "[video\nthis is not toml");
             fs::remove(ws / "assets/setup/boxart.tga");
         },
         {"settings.toml could not be parsed, so it was moved to settings.toml.corrupt-", "Cannot read artwork: "},
         "/assets/setup/boxart.tga: No such file or directory",
         true},
        {"keyboard unreadable",
         [](fs::path const& ws) { fs::create_directories(ws / "build-release/keybinds.ini"); },
         {preferences, "Cannot read keybinds.ini: it is not a regular file"},
         "Cannot read keybinds.ini: it is not a regular file",
         false},
        {"game.toml missing and cheats unreadable",
         [](fs::path const& ws) {
             fs::remove(ws / "game.toml");
             fs::remove(ws / "assets/cheats/DUSK-04172.cht");
             fs::create_directories(ws / "assets/cheats/DUSK-04172.cht");
         },
         {preferences, "Cannot read ", cheats},
         "Cannot read DUSK-04172.cht: it is not a regular file",
         false},
        {"controller bindings unreadable, cover not an image",
         [](fs::path const& ws) {
             fs::create_directories(ws / "build-release/input.ini");
             put(ws / "assets/setup/boxart.tga", "not an image at all");
         },
         {preferences, "Cannot read input.ini: it is not a regular file", "Cannot decode the packaged TGA cover."},
         "Restore the complete release assets.",
         false},
        {"cover empty",
         [](fs::path const& ws) { put(ws / "assets/setup/boxart.tga", ""); },
         {"Packaged cover has an invalid size. Restore the complete release assets."},
         "Packaged cover has an invalid size. Restore the complete release assets.",
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir ws;
        goodWorkspace(ws.path);
        c.spoil(ws.path);
        Loaded const l = load(ws.path);
        expectLinesInOrder(l.state.notice, c.lines, c.last);
        EXPECT_EQ(l.state.preferencesLoaded, c.loaded);
        EXPECT_EQ(l.state.page, 5);
    }
}

// Cheat files that cannot be read at start stay for a later start to read:
// saving applies no cheat but neither deletes nor empties them.
TEST(Startup, UnreadableCheatFilesSurviveTheNextSave) {
    struct Case {
        char const* name;
        std::function<void(fs::path const&)> spoil;
    };
    std::vector<Case> const cases{
        {"imported copy too large",
         [](fs::path const& ws) {
             put(ws / "build-release/cheats.cht", cheatFile + "; " + std::string(1 << 20, 'x') + "\n");
         }},
        {"choices unreadable",
         [](fs::path const& ws) {
             put(ws / "build-release/cheats.cht", cheatFile);
             fs::remove(ws / "build-release/cheats_enabled.txt");
             fs::create_directories(ws / "build-release/cheats_enabled.txt/kept");
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir ws;
        goodWorkspace(ws.path);
        put(ws.path / "build-release/cheats_enabled.txt", "Infinite HP\n");
        put(ws.path / "build-release/cheats_active.cht", cheatFile);
        c.spoil(ws.path);
        auto const before = [&ws](char const* name) {
            fs::path const file = ws.path / "build-release" / name;
            return fs::is_directory(file) ? std::string("a directory") : test_files::slurp(file);
        };
        std::string const copy = before("cheats.cht"), choices = before("cheats_enabled.txt");

        Loaded const l = load(ws.path);
        ASSERT_NE(l.state.notice.find("Cannot load cheats; none will apply."), std::string::npos) << l.state.notice;
        launcher::saveCheats(ws.path, l.stores.cheats);

        EXPECT_EQ(before("cheats.cht"), copy);
        EXPECT_EQ(before("cheats_enabled.txt"), choices);
        EXPECT_FALSE(fs::exists(ws.path / "build-release/cheats_active.cht")) << "none will apply";
    }
}

TEST(Startup, AFailedKeyboardLoadKeepsWhatLoadedBeforeIt) {
    TempDir ws;
    goodWorkspace(ws.path);
    put(ws.path / "build-release/input.ini", "[mapping]\ncross = b\n");
    fs::create_directories(ws.path / "build-release/keybinds.ini");
    Loaded const l = load(ws.path);
    EXPECT_FALSE(l.state.preferencesLoaded);
    EXPECT_EQ(l.stores.settings.supersampling, 3);
    EXPECT_EQ(l.stores.bindings.buttons[4], "b");
    EXPECT_EQ(l.stores.keyboard, launcher::defaultKeyboard());
    EXPECT_EQ(l.stores.cheats.entries.size(), 1u) << "cheats load whether or not the preferences did";
}

// A kill during a save leaves "<file>.tmp". Start-up removes it once the file
// it was to replace has loaded whole, and never when that file is missing or
// could not be loaded: then the temporary file may be the only copy.
TEST(Startup, TemporaryFilesOfInterruptedSavesGoOnlyBesideWholeFiles) {
    char const* const stores[] = {"settings.toml", "input.ini",          "keybinds.ini",
                                  "cheats.cht",    "cheats_enabled.txt", "cheats_active.cht"};
    struct Case {
        char const* name;
        std::function<void(fs::path const&)> spoil;
        std::vector<std::string> kept; // the temporary files still there afterwards
    };
    std::vector<Case> const cases{
        {"every file whole", [](fs::path const&) {}, {}},
        {"files never saved before",
         [](fs::path const& dir) {
             fs::remove(dir / "keybinds.ini");
             fs::remove(dir / "cheats_enabled.txt");
         },
         {"keybinds.ini.tmp", "cheats_enabled.txt.tmp"}},
        {"settings corrupt, so set aside",
         [](fs::path const& dir) { put(dir / "settings.toml", "[video\n"); },
         {"settings.toml.tmp"}},
        {"keyboard unreadable",
         [](fs::path const& dir) {
             fs::remove(dir / "keybinds.ini");
             fs::create_directory(dir / "keybinds.ini");
         },
         {"keybinds.ini.tmp"}},
        {"an empty file is not whole", [](fs::path const& dir) { put(dir / "input.ini", ""); }, {"input.ini.tmp"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir ws;
        goodWorkspace(ws.path);
        fs::path const dir = ws.path / "build-release";
        put(dir / "settings.toml", "[audio]\nvolume = 7\n");
        put(dir / "input.ini", "[mapping]\ncross = b\n");
        put(dir / "keybinds.ini", "[duskmere]\nstrafe_left = Q\n");
        put(dir / "cheats.cht", cheatFile);
        put(dir / "cheats_enabled.txt", "Infinite HP\n");
        put(dir / "cheats_active.cht", cheatFile);
        for (char const* name : stores) put(dir / (std::string(name) + ".tmp"), "half a save of " + std::string(name));
        c.spoil(dir);

        (void)load(ws.path);
        std::vector<std::string> left;
        for (auto const& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() != ".tmp") continue;
            left.push_back(entry.path().filename().string());
            EXPECT_EQ(test_files::slurp(entry.path()), "half a save of " + entry.path().stem().string());
        }
        std::sort(left.begin(), left.end());
        std::vector<std::string> kept = c.kept;
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(left, kept);
    }
}
