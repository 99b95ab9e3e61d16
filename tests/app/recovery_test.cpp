// Unsaved changes kept at an ending the player did not choose, and brought
// back at the next start: only what the player changed comes back, over the
// files as they are then.
#include "app/recovery.hpp"

#include "cheats/catalogue.hpp"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The separator goes in only once `s` holds something, so two names give "Stats\Gold, Last" and an
// empty list gives "", which is how a case says that nothing came back.
std::string joined(std::vector<std::string> const& names) {
    std::string s;
    for (auto const& name : names) s += (s.empty() ? "" : ", ") + name;
    return s;
}

// Default stores with the fixture catalogue, two of its entries ticked. The ticks give the "untick
// all" case something to undo; "Level" is left as parsed so that another case can tick it.
launcher::Stores withCheats() {
    launcher::Stores stores;
    stores.cheats = launcher::parseCheats(test_files::slurp(fs::path(CHEATS_FIXTURES) / "catalogue.cht"));
    for (auto& entry : stores.cheats.entries)
        if (entry.name == "Stats\\Gold" || entry.name == "Last") entry.enabled = true;
    return stores;
}

// The reference points into the stores passed in, so an edit through it lands there. An unknown
// name throws, because a misspelt entry would otherwise leave a case editing nothing.
launcher::CheatEntry& cheat(launcher::Stores& stores, char const* name) {
    for (auto& entry : stores.cheats.entries)
        if (entry.name == name) return entry;
    throw std::logic_error(name);
}

// A workspace as the game ships it: its defaults and its cheats.
void shipped(fs::path const& ws) {
    test_files::put(ws / "game.toml", "[video]\nsupersampling = 2\n");
    // The same catalogue that withCheats() parses, so the entry names in the workspace and in the
    // stores agree.
    test_files::put(ws / launcher::bundledCheatsPath, test_files::slurp(fs::path(CHEATS_FIXTURES) / "catalogue.cht"));
}

} // namespace

TEST(Recovery, OnlyWhatThePlayerChangedComesBackOverTheFilesAsTheyAreNow) {
    using Edit = std::function<void(launcher::Stores&)>;
    // Edits are functions, so one base can be copied and changed separately for the player, the
    // other program and the expected result. `expected` starts from the base and not from the
    // changed files: an edit made meanwhile that should survive has to be repeated there.
    struct Case {
        char const* name;
        Edit player;    // from the base, before the launcher was ended
        Edit meanwhile; // what another program wrote to the files since
        Edit expected;  // applied to the base: what the stores hold after the restore
        // The names restoreRecovery() returns, joined; "" when it brings nothing back.
        char const* named;
    };
    Edit const none = [](launcher::Stores&) {};
    Case const cases[] = {
        {"a changed value comes back", [](auto& s) { s.settings.volume = 17; }, none,
         [](auto& s) { s.settings.volume = 17; }, "volume"},
        {"a value another program changed since is not reverted", [](auto& s) { s.settings.volume = 17; },
         [](auto& s) { s.settings.vsync = !s.settings.vsync; },
         [](auto& s) {
             // Both edits survive, but only "volume" is named: the player never touched vsync, so
             // its new value is simply what the files hold.
             s.settings.volume = 17;
             s.settings.vsync = !s.settings.vsync;
         },
         "volume"},
        {"the player's value wins where both changed it", [](auto& s) { s.settings.volume = 17; },
         [](auto& s) { s.settings.volume = 37; }, [](auto& s) { s.settings.volume = 17; }, "volume"},
        {"nothing the player changed: nothing comes back", none, [](auto& s) { s.settings.volume = 37; },
         [](auto& s) { s.settings.volume = 37; }, ""},
        {"untick all comes back",
         [](auto& s) {
             // Entries that were already unticked are no change, so only the two that withCheats()
             // ticked are expected by name.
             for (auto& e : s.cheats.entries) e.enabled = false;
         },
         none,
         [](auto& s) {
             for (auto& e : s.cheats.entries) e.enabled = false;
         },
         "Stats\\Gold, Last"},
        {"a key and a controller button are named as the pages name them",
         [](auto& s) {
             // The expected names show what these indices mean: key 0 is "Move forward" and button
             // 4 is "Cross". The controller comes first in the list although the key is set first.
             s.keyboard.keys[0].primary = "I";
             s.bindings.buttons[4] = "b";
         },
         none,
         [](auto& s) {
             s.keyboard.keys[0].primary = "I";
             s.bindings.buttons[4] = "b";
         },
         "Cross (controller), Move forward (key)"},
        {"a cheat ticked meanwhile by another program stays ticked", [](auto& s) { s.settings.volume = 17; },
         [](auto& s) { cheat(s, "Level").enabled = true; },
         [](auto& s) {
             s.settings.volume = 17;
             // The player's copy still has "Level" as the base had it. A restore that copied the
             // player's stores whole would lose this tick.
             cheat(s, "Level").enabled = true;
         },
         "volume"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        test_files::TempDir ws;
        shipped(ws.path);
        launcher::Stores const base = withCheats();
        launcher::Stores mine = base;
        c.player(mine);
        // Base and edited copy are kept together, since only their difference tells what the
        // player changed. An empty string means it was kept.
        ASSERT_EQ(launcher::keepForRecovery(ws.path, base, mine), "");
        ASSERT_TRUE(launcher::recoveryWaiting(ws.path));

        // `files` is what the disk would hold now, and `stores` starts equal to it before the
        // restore edits it. Where both changed the volume, it goes from 37 in `files` to 17 in
        // `stores`.
        launcher::Stores files = base;
        c.meanwhile(files);
        launcher::Stores stores = files;
        std::vector<std::string> const names = launcher::restoreRecovery(ws.path, files, stores);
        launcher::Stores expected = base;
        c.expected(expected);
        EXPECT_EQ(stores.settings, expected.settings);
        EXPECT_EQ(stores.bindings, expected.bindings);
        EXPECT_EQ(stores.keyboard, expected.keyboard);
        // The comparisons above leave out the cheats; this asks the launcher's own comparison for
        // any value that still differs.
        EXPECT_EQ(launcher::changedValues(expected, stores), std::vector<std::string>{});
        EXPECT_EQ(joined(names), c.named);
        // shipped() makes no such folder, so finding it would mean that keeping or restoring wrote
        // to the live files.
        EXPECT_FALSE(fs::exists(ws.path / "build-release")) << "the player's files are never written";
    }
}

TEST(Recovery, ARecoveryKeptWithoutItsBaseBringsBackAllItHolds) {
    // As an earlier launcher kept it: the stores' files at the folder's top.
    test_files::TempDir ws;
    test_files::put(ws.path / launcher::recoveryFolder / "game.toml", "");
    test_files::put(ws.path / launcher::recoveryFolder / "build-release" / "settings.toml", "[audio]\nvolume = 17\n");
    test_files::put(ws.path / launcher::recoveryFolder / "complete", "");
    ASSERT_TRUE(launcher::recoveryWaiting(ws.path));
    // Neither store was loaded from a file, so the kept 17 is compared with the default volume and
    // comes out as the one difference.
    launcher::Stores const files;
    launcher::Stores stores;
    EXPECT_EQ(joined(launcher::restoreRecovery(ws.path, files, stores)), "volume");
    EXPECT_EQ(stores.settings.volume, 17);
}

TEST(Recovery, OneThatCannotBeRestoredIsSetAsideWhole) {
    test_files::TempDir ws;
    shipped(ws.path);
    launcher::Stores base;
    launcher::Stores mine = base;
    mine.settings.volume = 17;
    ASSERT_EQ(launcher::keepForRecovery(ws.path, base, mine), "");
    // With a base kept beside them, the player's copies lie under "mine" and not at the folder's
    // top.
    fs::path const keys = ws.path / launcher::recoveryFolder / "mine" / "build-release" / "keybinds.ini";
    fs::remove(keys);
    // A folder with something inside takes the file's place, so reading the key bindings fails
    // while the settings beside them stay readable.
    fs::create_directories(keys / "x"); // unreadable as a file

    launcher::Stores stores = base;
    // The settings still hold volume 17. If they were applied before the key bindings had been
    // read, the check below would find 17 in `stores`.
    EXPECT_ANY_THROW(launcher::restoreRecovery(ws.path, base, stores));
    EXPECT_EQ(stores.settings.volume, base.settings.volume) << "nothing changes when it fails";
    // Returns the folder's new place, and the kept files must be found under it with their layout
    // unchanged.
    std::string const aside = launcher::setRecoveryAside(ws.path);
    ASSERT_FALSE(aside.empty());
    EXPECT_FALSE(launcher::recoveryWaiting(ws.path)) << "not offered again at every start";
    EXPECT_TRUE(fs::exists(fs::path(aside) / "mine" / "build-release" / "settings.toml")) << "nothing is lost";
    EXPECT_NE(launcher::setRecoveryAside(ws.path), aside) << "a second one never replaces the first";
}
