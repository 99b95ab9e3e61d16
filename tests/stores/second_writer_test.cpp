// Another program writes the store files while the launcher runs: an editor,
// the game, a second launcher. A save keeps every value the player did not
// change here as the file holds it now.
#include "actions/stores.hpp"
#include "input/line_files.hpp"
#include "settings/settings_file.hpp"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_files::put;
using test_files::slurp;

std::string fixture(std::string const& name) { return slurp(fs::path(DUSKMERE_STORE_FIXTURES) / name); }

struct Workspace : test_files::TempDir {
    Workspace() : TempDir("second-writer") { put(path / "game.toml", "[video]\n"); }
    fs::path file(std::string const& name) const { return path / "build-release" / name; }
};

TEST(SecondWriter, SettingsKeepAnEditorsValuesThatThePlayerDidNotChange) {
    Workspace w;
    launcher::Settings const base = launcher::load(w.path);
    launcher::Settings mine = base;
    mine.volume = 40;            // the editor changed it too: the player's wins
    mine.mouseSensitivity = 2.5; // only the player
    put(w.file("settings.toml"), fixture("settings_edited.toml"));

    launcher::Settings const merged = launcher::saveMerged(w.path, base, mine);

    EXPECT_EQ(merged.volume, 40);
    EXPECT_EQ(merged.mouseSensitivity, 2.5);
    EXPECT_EQ(merged.supersampling, 6);
    EXPECT_TRUE(merged.fullscreen);
    EXPECT_EQ(merged.fieldOfView, 95);
    EXPECT_EQ(merged, launcher::load(w.path));
    auto const document = launcher::parse(w.file("settings.toml"));
    EXPECT_TRUE(toml::find<bool>(document, "video", "hdr"));
    EXPECT_EQ(toml::find<toml::integer>(document, "modding", "level"), 3);
}

TEST(SecondWriter, AWideRatioAndTheFourByThreeSwitchMergeApart) {
    Workspace w;
    put(w.file("settings.toml"), "[video]\naspect_ratio = \"16:9\"\n");
    launcher::Settings const base = launcher::load(w.path);
    ASSERT_TRUE(base.widescreen);
    launcher::Settings mine = base;
    mine.widescreen = false; // the player switched to 4:3
    put(w.file("settings.toml"), "[launcher]\nwidescreen_ratio = \"21:9\"\n[video]\naspect_ratio = \"21:9\"\n");

    launcher::Settings const merged = launcher::saveMerged(w.path, base, mine);

    EXPECT_FALSE(merged.widescreen);
    EXPECT_EQ(merged.aspectRatio, 1); // the editor's remembered ratio
}

TEST(SecondWriter, ControllerBindingsMergePerSlotAndKeepTheFilesLines) {
    Workspace w;
    launcher::Bindings const base = launcher::loadBindings(w.path);
    launcher::Bindings mine = base;
    mine.buttons[0] = "leftx-"; // up: only the player
    mine.buttons[4] = "y";      // cross: both; the player's wins
    put(w.file("input.ini"), fixture("input_edited.ini"));

    launcher::Bindings const merged = launcher::saveMerged(w.path, base, mine);

    EXPECT_EQ(merged.buttons[0], "leftx-");
    EXPECT_EQ(merged.buttons[4], "y");
    EXPECT_EQ(merged.buttons[5], "a"); // circle: the editor's
    EXPECT_EQ(merged, launcher::loadBindings(w.path));
    EXPECT_EQ(slurp(w.file("input.ini")), "; hand-edited while the launcher ran\n"
                                          "[mapping]\n"
                                          "up = leftx-\n"
                                          "down = dpdown ; kept comment\n"
                                          "cross = y\n"
                                          "circle = a\n"
                                          "\n"
                                          "[device:0x045e]\n"
                                          "cross = x\n");
}

TEST(SecondWriter, KeyboardBindingsMergePerActionAndMouseButton) {
    Workspace w;
    launcher::Keyboard const base = launcher::loadKeyboard(w.path);
    launcher::Keyboard mine = base;
    mine.keys[17] = {"L", ""}; // strafe right
    mine.mouse[1].clear();     // right button: none
    put(w.file("keybinds.ini"), fixture("keybinds_edited.ini"));

    launcher::Keyboard const merged = launcher::saveMerged(w.path, base, mine);

    EXPECT_EQ(merged.keys[4], (launcher::KeyPair{"G", ""})); // cross: the game's
    EXPECT_EQ(merged.keys[17], (launcher::KeyPair{"L", ""}));
    EXPECT_EQ(merged.mouse[0], "triangle");
    EXPECT_EQ(merged.mouse[1], "");
    EXPECT_EQ(merged, launcher::loadKeyboard(w.path));
    EXPECT_NE(slurp(w.file("keybinds.ini")).find("fov_key = F1\n"), std::string::npos);
}

TEST(SecondWriter, ASaveWithNothingChangedLeavesEditedFilesAsTheyAre) {
    Workspace w;
    launcher::Stores const base = launcher::loadStores(w.path);
    put(w.file("input.ini"), fixture("input_edited.ini"));
    put(w.file("settings.toml"), fixture("settings_edited.toml"));
    launcher::Settings const edited = launcher::load(w.path);

    launcher::Stores const files = launcher::saveMerged(w.path, base, base);

    EXPECT_EQ(slurp(w.file("input.ini")), fixture("input_edited.ini"));
    EXPECT_EQ(launcher::load(w.path), edited);
    EXPECT_EQ(files.settings, edited);
    EXPECT_EQ(files.bindings, launcher::loadBindings(w.path));
    EXPECT_EQ(files.keyboard, launcher::loadKeyboard(w.path));
}

// Cheats: the catalogue belongs to whoever imported or cleared it last; the
// choices merge per cheat name.
struct CheatWorkspace : Workspace {
    CheatWorkspace() {
        put(path / launcher::bundledCheatsPath, "[Gold]\n3001A010 63\n[Speed]\n3001A020 01\n[Armour]\n3001A030 01\n");
    }
    static void tick(launcher::Cheats& cheats, std::string const& name, bool on = true) {
        for (auto& entry : cheats.entries)
            if (entry.name == name) entry.enabled = on;
    }
    static std::vector<std::string> ticked(launcher::Cheats const& cheats) {
        std::vector<std::string> names;
        for (auto const& entry : cheats.entries)
            if (entry.enabled) names.push_back(entry.name);
        return names;
    }
};

TEST(SecondWriter, AStaleLauncherKeepsAnotherLaunchersImport) {
    CheatWorkspace w;
    launcher::Cheats const staleBase = launcher::loadCheats(w.path); // built-in, nothing ticked

    // The other launcher imports a file, ticks a cheat and saves.
    launcher::Cheats other = launcher::importCheats(fs::path(DUSKMERE_STORE_FIXTURES) / "imported.cht");
    CheatWorkspace::tick(other, "Gold");
    launcher::saveCheats(w.path, other);
    auto const importedCopy = slurp(w.file("cheats.cht"));

    // The stale one ticks a built-in cheat and saves.
    launcher::Cheats stale = staleBase;
    CheatWorkspace::tick(stale, "Armour");
    launcher::Cheats const merged = launcher::saveMerged(w.path, staleBase, stale);

    EXPECT_TRUE(merged.imported);
    EXPECT_EQ(slurp(w.file("cheats.cht")), importedCopy);
    EXPECT_EQ(slurp(w.file("cheats_enabled.txt")), "Gold\n"); // Armour is no cheat of that file
    EXPECT_TRUE(fs::exists(w.path / launcher::activeCheatsPath));
    EXPECT_EQ(CheatWorkspace::ticked(merged), CheatWorkspace::ticked(launcher::loadCheats(w.path)));
}

TEST(SecondWriter, CheatChoicesMergePerName) {
    CheatWorkspace w;
    launcher::Cheats base = launcher::loadCheats(w.path);
    CheatWorkspace::tick(base, "Armour");
    launcher::saveCheats(w.path, base); // both launchers start from Armour ticked
    launcher::Cheats theirs = base;
    CheatWorkspace::tick(theirs, "Speed");
    launcher::saveCheats(w.path, theirs);

    launcher::Cheats mine = base;
    CheatWorkspace::tick(mine, "Gold");
    CheatWorkspace::tick(mine, "Armour", false);
    launcher::Cheats const merged = launcher::saveMerged(w.path, base, mine);

    EXPECT_EQ(CheatWorkspace::ticked(merged), (std::vector<std::string>{"Gold", "Speed"}));
    EXPECT_EQ(slurp(w.file("cheats_enabled.txt")), "Gold\nSpeed\n");
}

TEST(SecondWriter, TheLauncherThatImportedOrClearedDecidesTheCatalogue) {
    CheatWorkspace w;
    launcher::Cheats const base = launcher::loadCheats(w.path);
    launcher::Cheats other = launcher::importCheats(fs::path(DUSKMERE_STORE_FIXTURES) / "imported.cht");
    CheatWorkspace::tick(other, "Speed");
    launcher::saveCheats(w.path, other);

    // This launcher imports too: its own import and choices replace the other's.
    put(w.path / "mine.cht", "[Jump]\n3001A060 01\n");
    launcher::Cheats mine = launcher::importCheats(w.path / "mine.cht");
    CheatWorkspace::tick(mine, "Jump");
    launcher::Cheats const merged = launcher::saveMerged(w.path, base, mine);
    EXPECT_EQ(slurp(w.file("cheats.cht")), "[Jump]\n3001A060 01\n");
    EXPECT_EQ(slurp(w.file("cheats_enabled.txt")), "Jump\n");

    // Then it goes back to the built-in cheats: the import goes.
    launcher::Cheats builtIn = launcher::bundledCheats(w.path);
    launcher::saveMerged(w.path, merged, builtIn);
    EXPECT_FALSE(fs::exists(w.file("cheats.cht")));
    EXPECT_FALSE(fs::exists(w.file("cheats_enabled.txt")));
}

// A store kept elsewhere through a symbolic link (a synced folder) is written
// through: the link stays, the file it points to gets the new text.
TEST(SecondWriter, ALinkedStoreIsWrittenThroughToItsTarget) {
    Workspace w;
    fs::create_directories(w.path / "synced" / "inner");
    fs::create_directories(w.path / "build-release");
    put(w.path / "synced" / "inner" / "input.ini", "[mapping]\nup = dpup\n");
    // Two links: a relative one to a second, absolute one.
    fs::create_symlink(w.path / "synced" / "inner" / "input.ini", w.path / "synced" / "input.ini");
    fs::create_symlink("../synced/input.ini", w.file("input.ini"));

    launcher::Bindings mine = launcher::loadBindings(w.path);
    mine.buttons[0] = "lefty-";
    launcher::saveBindings(w.path, mine);

    EXPECT_TRUE(fs::is_symlink(w.file("input.ini")));
    EXPECT_TRUE(fs::is_symlink(w.path / "synced" / "input.ini"));
    EXPECT_EQ(slurp(w.path / "synced" / "inner" / "input.ini"), "[mapping]\nup = lefty-\n");
    EXPECT_FALSE(fs::exists(w.path / "synced" / "inner" / "input.ini.tmp"));
    EXPECT_FALSE(fs::exists(w.file("input.ini.tmp")));
}

// A corrupt settings file behind a link: the text it leads to is kept beside
// it, the file there is emptied, and the link keeps leading there, so the
// next save reaches the synced copy.
TEST(SecondWriter, ACorruptLinkedSettingsFileIsSetAsideBesideItsTarget) {
    Workspace w;
    fs::create_directories(w.path / "synced");
    fs::create_directories(w.path / "build-release");
    put(w.path / "synced" / "settings.toml", "[audio\nvolume = 30\n");
    fs::create_symlink("../synced/settings.toml", w.file("settings.toml"));

    auto const notice = launcher::setAsideCorruptSettings(w.path);

    ASSERT_EQ(notice.rfind("settings.toml could not be parsed, so it was moved to settings.toml.corrupt-", 0), 0u)
        << notice;
    auto const asideName = notice.substr(notice.find("settings.toml.corrupt-"));
    auto const aside = w.path / "synced" / asideName.substr(0, asideName.find(' '));
    EXPECT_EQ(slurp(aside), "[audio\nvolume = 30\n");
    EXPECT_TRUE(fs::is_symlink(w.file("settings.toml")));
    EXPECT_EQ(slurp(w.path / "synced" / "settings.toml"), "");
    EXPECT_EQ(launcher::load(w.path), launcher::Settings{});

    launcher::Settings mine;
    mine.volume = 45;
    launcher::save(w.path, mine);
    EXPECT_TRUE(fs::is_symlink(w.file("settings.toml")));
    EXPECT_EQ(launcher::load(w.path).volume, 45);
    EXPECT_EQ(launcher::parse(w.path / "synced" / "settings.toml").at("audio").at("volume").as_integer(), 45);
}

// Each cheat file a save would remove, kept through a link: the link stays
// and the file it leads to is emptied, which reads as no file.
TEST(SecondWriter, ACheatFileASaveWouldRemoveIsEmptiedThroughItsLink) {
    for (char const* name : {"cheats.cht", "cheats_enabled.txt", "cheats_active.cht"}) {
        SCOPED_TRACE(name);
        CheatWorkspace w;
        launcher::Cheats imported = launcher::importCheats(fs::path(DUSKMERE_STORE_FIXTURES) / "imported.cht");
        CheatWorkspace::tick(imported, "Gold");
        launcher::saveCheats(w.path, imported);
        // The file moves to the synced folder and a link takes its place.
        fs::create_directories(w.path / "synced");
        fs::rename(w.file(name), w.path / "synced" / name);
        fs::create_symlink(w.path / "synced" / name, w.file(name));

        // Back to the built-in cheats with nothing ticked: all three go.
        launcher::Cheats const builtIn = launcher::bundledCheats(w.path);
        launcher::saveMerged(w.path, imported, builtIn);

        EXPECT_TRUE(fs::is_symlink(w.file(name)));
        EXPECT_EQ(slurp(w.path / "synced" / name), "");
        auto const loaded = launcher::loadCheats(w.path);
        EXPECT_FALSE(loaded.imported);
        EXPECT_TRUE(CheatWorkspace::ticked(loaded).empty());
        EXPECT_FALSE(fs::exists(w.path / "synced" / (std::string(name) + ".tmp")));
    }
}

TEST(SecondWriter, ALinkThatLeadsNowhereFailsAndChangesNothing) {
    struct Case {
        char const* name;
        char const* target; // relative to build-release
        char const* message;
    };
    Case const cases[] = {
        {"into a missing folder", "../gone/settings.toml", "Cannot write settings.toml: No such file or directory"},
        {"to itself", "settings.toml", "Cannot write settings.toml: Too many levels of symbolic links"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        fs::create_directories(w.path / "build-release");
        fs::create_symlink(c.target, w.file("settings.toml"));
        try {
            launcher::binding_detail::writeText(w.file("settings.toml"), "x = 1\n");
            ADD_FAILURE() << "no error";
        } catch (std::system_error const& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_TRUE(fs::is_symlink(w.file("settings.toml")));
        EXPECT_FALSE(fs::exists(w.path / "gone"));
    }
}

} // namespace

namespace {

// Another program's write landing between a save's read and its rename, put
// there through the atomic write's seam. `times` writes, one per try.
class WriterBetween {
public:
    WriterBetween(fs::path file, std::function<void(int)> write, int times) {
        launcher::binding_detail::setBeforeReplaceHook([=, this](fs::path const& target) {
            if (fs::weakly_canonical(target) != fs::weakly_canonical(file) || writes_ >= times) return;
            write(writes_++);
        });
    }
    ~WriterBetween() { launcher::binding_detail::setBeforeReplaceHook(nullptr); }
    WriterBetween(WriterBetween const&) = delete;
    WriterBetween& operator=(WriterBetween const&) = delete;
    int writes() const { return writes_; }

private:
    int writes_ = 0;
};

// Rewrites a file with another program's text, as an editor saving it would
// (a new file renamed over the old), so that it is a different file.
void replaceAsEditor(fs::path const& file, std::string const& text) {
    put(fs::path(file.string() + ".editor"), text);
    fs::rename(fs::path(file.string() + ".editor"), file);
}

void saveAll(fs::path const& workspace, launcher::Stores const& stores) {
    launcher::save(workspace, stores.settings);
    launcher::saveBindings(workspace, stores.bindings);
    launcher::saveKeyboard(workspace, stores.keyboard);
    launcher::saveCheats(workspace, stores.cheats);
}

// Appends in place, as the game's own menu may: same file, new size.
void appendInPlace(fs::path const& file, std::string const& text) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << text;
}

} // namespace

// Each store, with another writer's change landing after the read the merge
// used: the save notices, merges again, and both changes reach the file.
TEST(SecondWriter, AWriteBetweenTheReadAndTheRenameIsKept) {
    struct Case {
        char const* name;
        char const* file;
        std::function<void(launcher::Stores&)> playerChange;
        std::function<void(fs::path const&)> otherWrite;
        std::function<void(launcher::Stores const&, std::string const&)> check;
    };
    std::vector<Case> const cases{
        {"settings, replaced by an editor", "settings.toml", [](auto& s) { s.settings.volume = 55; },
         [](fs::path const& file) {
             replaceAsEditor(file, slurp(file) + "\n# the editor's note\n[mods]\nfolder = \"mods\"\n");
         },
         [](launcher::Stores const& files, std::string const& text) {
             EXPECT_EQ(files.settings.volume, 55);
             EXPECT_NE(text.find("# the editor's note\n[mods]\nfolder = \"mods\"\n"), std::string::npos) << text;
         }},
        {"controller bindings, appended to in place", "input.ini", [](auto& s) { s.bindings.buttons[0] = "lefty-"; },
         [](fs::path const& file) { appendInPlace(file, "[device:0x045e]\ncross = x\n"); },
         [](launcher::Stores const& files, std::string const& text) {
             EXPECT_EQ(files.bindings.buttons[0], "lefty-");
             EXPECT_NE(text.find("up = lefty-"), std::string::npos) << text;
             EXPECT_NE(text.find("[device:0x045e]\ncross = x\n"), std::string::npos) << text;
         }},
        {"keyboard, the game changes a key", "keybinds.ini",
         [](auto& s) {
             s.keyboard.keys[17] = {"L", ""};
         },
         [](fs::path const& file) { appendInPlace(file, "[game]\nfov_key = F1\n"); },
         [](launcher::Stores const& files, std::string const& text) {
             EXPECT_EQ(files.keyboard.keys[17], (launcher::KeyPair{"L", ""}));
             EXPECT_NE(text.find("fov_key = F1\n"), std::string::npos) << text;
         }},
        {"cheat choices, another launcher ticks one", "cheats_enabled.txt",
         [](auto& s) { CheatWorkspace::tick(s.cheats, "Gold"); },
         [](fs::path const& file) { replaceAsEditor(file, slurp(file) + "Speed\n"); },
         [](launcher::Stores const& files, std::string const& text) {
             EXPECT_EQ(CheatWorkspace::ticked(files.cheats), (std::vector<std::string>{"Gold", "Speed", "Armour"}));
             EXPECT_EQ(text, "Gold\nSpeed\nArmour\n");
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CheatWorkspace w;
        launcher::Stores base = launcher::loadStores(w.path);
        CheatWorkspace::tick(base.cheats, "Armour");
        saveAll(w.path, base); // every file exists, as the launcher last saved it
        launcher::Stores mine = base;
        c.playerChange(mine);

        WriterBetween const other(
            w.file(c.file), [&](int) { c.otherWrite(w.file(c.file)); }, 1);
        launcher::Stores const files = launcher::saveMerged(w.path, base, mine);

        EXPECT_EQ(other.writes(), 1);
        c.check(files, slurp(w.file(c.file)));
        EXPECT_FALSE(fs::exists(w.file(std::string(c.file) + ".tmp")));
    }
}

// A writer that changes the file before every rename: the save gives up with
// a message, and the file holds the other program's last write.
TEST(SecondWriter, AFileThatKeepsChangingFailsTheSaveAndKeepsTheOthersWrite) {
    Workspace w;
    launcher::Settings const base = launcher::load(w.path);
    launcher::Settings mine = base;
    mine.volume = 55;
    put(w.file("settings.toml"), "[audio]\nvolume = 30\n");
    WriterBetween const other(
        w.file("settings.toml"),
        [&](int n) { replaceAsEditor(w.file("settings.toml"), "[audio]\nvolume = " + std::to_string(n) + "\n"); },
        1000);
    try {
        (void)launcher::saveMerged(w.path, base, mine);
        ADD_FAILURE() << "no error";
    } catch (std::runtime_error const& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot save settings.toml: another program kept changing it", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(other.writes(), launcher::binding_detail::saveTries);
    EXPECT_EQ(slurp(w.file("settings.toml")),
              "[audio]\nvolume = " + std::to_string(launcher::binding_detail::saveTries - 1) + "\n");
    EXPECT_FALSE(fs::exists(w.file("settings.toml.tmp")));
}

// The player and another program changed the same value to different
// things: the player's is kept, and the notice names the other's.
TEST(SecondWriter, AValueBothChangedKeepsThePlayersAndTheNoticeNamesTheOthers) {
    struct Case {
        char const* name;
        std::function<void(launcher::Stores&)> player;
        std::function<void(launcher::Stores&)> other;
        char const* notice;
    };
    std::vector<Case> const cases{
        {"a setting", [](auto& s) { s.settings.volume = 55; }, [](auto& s) { s.settings.volume = 37; },
         "Volume: kept 55; another program had set 37"},
        {"a float setting", [](auto& s) { s.settings.postFx.contrast = 1.25f; },
         [](auto& s) { s.settings.postFx.contrast = 0.75f; }, "Contrast: kept 1.25; another program had set 0.75"},
        {"a controller binding", [](auto& s) { s.bindings.buttons[4] = "y"; },
         [](auto& s) { s.bindings.buttons[4].clear(); }, "Cross: kept y; another program had set none"},
        {"a key",
         [](auto& s) {
             s.keyboard.keys[16] = {"J", ""};
         },
         [](auto& s) {
             s.keyboard.keys[16] = {"K", "M"};
         },
         "Strafe left: kept J; another program had set K, M"},
        {"a cheat", [](auto& s) { CheatWorkspace::tick(s.cheats, "Gold"); },
         [](auto& s) { CheatWorkspace::tick(s.cheats, "Armour", false); }, nullptr},
        {"both the same", [](auto& s) { s.settings.volume = 20; }, [](auto& s) { s.settings.volume = 20; }, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CheatWorkspace w;
        launcher::Stores base = launcher::loadStores(w.path);
        CheatWorkspace::tick(base.cheats, "Armour");
        saveAll(w.path, base);
        launcher::Stores theirs = base;
        c.other(theirs);
        saveAll(w.path, theirs);
        launcher::Stores mine = base;
        c.player(mine);

        launcher::Conflicts conflicts;
        launcher::Stores const files = launcher::saveMerged(w.path, base, mine, &conflicts);

        EXPECT_EQ(launcher::conflictNotice(conflicts), c.notice ? c.notice : "");
        EXPECT_EQ(files.settings, mine.settings.volume != base.settings.volume ||
                                          mine.settings.postFx.contrast != base.settings.postFx.contrast
                                      ? mine.settings
                                      : theirs.settings);
        EXPECT_EQ(files.bindings.buttons[4], mine.bindings.buttons[4] != base.bindings.buttons[4]
                                                 ? mine.bindings.buttons[4]
                                                 : theirs.bindings.buttons[4]);
    }
}
