// Start-up loading against real workspaces: each failure alone and together,
// the notice line by line, the lock on the preferences and the first page.
#include "actions/readiness.hpp"
#include "actions/workspace_lock.hpp"
#include "app/artwork.hpp"
#include "app/startup.hpp"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

std::string repeat(std::string const& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// A workspace with every store file saved and a ready build, so that one
// hostile file shows in the notice or in the readiness and nowhere else.
void fullWorkspace(fs::path const& ws) {
    goodWorkspace(ws);
    put(ws / "build-release/settings.toml", "[audio]\nvolume = 7\n");
    put(ws / "build-release/input.ini", "[mapping]\ncross = b\n");
    put(ws / "build-release/keybinds.ini", "[duskmere]\nstrafe_left = Q\n");
    put(ws / "build-release/cheats.cht", cheatFile);
    put(ws / "build-release/cheats_enabled.txt", "Infinite HP\n");
    put(ws / "build-release/DuskmereGame", "a game");
    put(ws / ".build-ready", launcher::readiness_detail::fileDigest(ws / "build-release/DuskmereGame") + "\n");
}

struct Outcome {
    bool returned = false;
    bool ready = false;
    bool preferencesLoaded = false;
    std::string notice;
};

// The whole start-up with the real readiness check, in a child process: a
// start-up that waits on a pipe or reads without end fails the test when the
// deadline passes instead of holding the run (and the machine's memory).
Outcome startWithin(fs::path const& ws, std::chrono::seconds deadline) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    pid_t const child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        launcher::Stores stores;
        auto const state = launcher::loadWorkspace(
            ws, stores, [&] { return launcher::ready(ws); }, decodeCover);
        std::string const report =
            std::string(1, state.buildReady ? 'R' : '-') + (state.preferencesLoaded ? 'P' : '-') + state.notice;
        std::size_t sent = 0;
        while (sent < report.size()) {
            ssize_t const n = ::write(out[1], report.data() + sent, report.size() - sent);
            if (n <= 0) ::_exit(2);
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    Outcome outcome;
    std::string report;
    auto const end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd ready{out[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            ::kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        ssize_t const n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            outcome.returned = n == 0;
            break;
        }
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.returned = outcome.returned && WIFEXITED(status) && WEXITSTATUS(status) == 0 && report.size() >= 2;
    if (outcome.returned) {
        outcome.ready = report[0] == 'R';
        outcome.preferencesLoaded = report[1] == 'P';
        outcome.notice = report.substr(2);
    }
    return outcome;
}

// What a file is, to tell that nothing touched it: its kind, size, inode and
// times, and where it links to.
std::string state(fs::path const& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "missing";
    std::string text = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                       std::to_string(info.st_ino) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                       std::to_string(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode)) text += " -> " + fs::read_symlink(path).string();
    if (S_ISREG(info.st_mode) && info.st_size < (1 << 20)) text += " " + test_files::slurp(path);
    return text;
}

} // namespace

// One hostile file at a time, in every reader's place, through the whole
// start-up: the first frame is never held back, the notice names the file and
// says why, and the player's file stays as it was.
TEST(Startup, HostileFilesAreRefusedWithTheirReasonAndLeftAlone) {
    enum class Kind { pipe, zero, folder, sparse };
    struct Reader {
        char const* file;
        bool fullPath;          // the settings files and the cover name the whole path
        char const* notRegular; // the notice after the file's name ("" for the readiness)
        char const* tooLarge;
    };
    Reader const readers[] = {
        {"build-release/settings.toml", true, ": it is not a regular file", ": it is larger than 1 MiB"},
        {"game.toml", true, ": it is not a regular file", ": it is larger than 1 MiB"},
        {"build-release/input.ini", false, ": it is not a regular file", ": it is larger than 1 MiB"},
        {"build-release/keybinds.ini", false, ": it is not a regular file", ": it is larger than 1 MiB"},
        {"build-release/cheats.cht", false, ": it is not a regular file",
         " is larger than 1 MiB and is not a cheat file."},
        {"assets/cheats/DUSK-04172.cht", false, ": it is not a regular file",
         " is larger than 1 MiB and is not a cheat file."},
        {"build-release/cheats_enabled.txt", false, ": it is not a regular file", ": it is larger than 1 MiB"},
        {"assets/setup/boxart.tga", true, ": it is not a regular file", ""},
        {".build-ready", false, "", ""},
        {"build-release/DuskmereGame", false, "", ""},
    };
    auto const expected = [](Reader const& r, fs::path const& ws, Kind kind) -> std::string {
        fs::path const path = ws / r.file;
        bool const large = kind == Kind::sparse;
        std::string const name = r.fullPath ? path.string() : path.filename().string();
        if (std::string(r.file) == "assets/setup/boxart.tga")
            return large ? "Packaged cover has an invalid size. Restore the complete release assets."
                         : "Cannot read artwork: " + name + r.notRegular;
        if (large && std::string(r.tooLarge).rfind(" is", 0) == 0) return name + r.tooLarge;
        return "Cannot read " + name + (large ? r.tooLarge : r.notRegular);
    };
    for (Reader const& r : readers) {
        for (Kind kind : {Kind::pipe, Kind::zero, Kind::folder, Kind::sparse}) {
            bool const readiness = *r.notRegular == '\0';
            // A sparse game is a regular file, hashed whole by design.
            if (kind == Kind::sparse && std::string(r.file) == "build-release/DuskmereGame") continue;
            char const* const kindName[] = {"a named pipe", "a link to /dev/zero", "a folder", "a 2 GiB sparse file"};
            SCOPED_TRACE(std::string(r.file) + " as " + kindName[static_cast<int>(kind)]);
            TempDir ws;
            fullWorkspace(ws.path);
            // The packaged cheats are read only without an imported copy.
            if (std::string(r.file) == "assets/cheats/DUSK-04172.cht") fs::remove(ws.path / "build-release/cheats.cht");
            fs::path const path = ws.path / r.file;
            fs::remove(path);
            switch (kind) {
            case Kind::pipe:
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                break;
            case Kind::zero:
                fs::create_symlink("/dev/zero", path);
                break;
            case Kind::folder:
                fs::create_directories(path / "inside");
                break;
            case Kind::sparse:
                put(path, "");
                fs::resize_file(path, std::uintmax_t{2} << 30);
                break;
            }
            std::string const before = state(path);

            Outcome const o = startWithin(ws.path, std::chrono::seconds(10));
            ASSERT_TRUE(o.returned) << "start-up did not return within 10 s";
            EXPECT_EQ(state(path), before) << "the player's file was touched";
            if (readiness) {
                EXPECT_FALSE(o.ready);
                EXPECT_EQ(o.notice, "");
                continue;
            }
            EXPECT_TRUE(o.ready);
            std::string const message = expected(r, ws.path, kind);
            EXPECT_NE(o.notice.find(message), std::string::npos) << "wanted: " << message << "\nnotice: " << o.notice;
        }
    }
}

// Nesting past the limit in each TOML form, in the player's settings (moved
// aside as corrupt, defaults load) and in game.toml (the preferences stay
// locked): start-up returns with the reason.
TEST(Startup, DeeplyNestedSettingsAreCorrupt) {
    std::string const deep = "a = " + repeat("[", 10000) + repeat("]", 10000) + "\n";
    ASSERT_GT(deep.size(), 20000u);
    std::string const forms[] = {
        deep,
        "a = " + repeat("{a = ", 4000) + "1" + repeat("}", 4000) + "\n",
        "[" + repeat("a.", 100000) + "a]\n",
        repeat("a.", 100000) + "a = 1\n",
    };
    std::string const reason = "tables and arrays nested deeper than 64 levels";
    for (auto const& text : forms) {
        SCOPED_TRACE(text.substr(0, 20));
        for (char const* file : {"build-release/settings.toml", "game.toml"}) {
            SCOPED_TRACE(file);
            bool const players = std::string(file) != "game.toml";
            TempDir ws;
            fullWorkspace(ws.path);
            put(ws.path / file, text);
            Outcome const o = startWithin(ws.path, std::chrono::seconds(10));
            ASSERT_TRUE(o.returned) << "start-up did not return within 10 s";
            EXPECT_NE(o.notice.find(reason), std::string::npos) << o.notice;
            EXPECT_EQ(o.preferencesLoaded, players);
            if (!players) {
                EXPECT_EQ(test_files::slurp(ws.path / file), text);
                continue;
            }
            EXPECT_EQ(o.notice.rfind("settings.toml could not be parsed, so it was moved to settings.toml.corrupt-", 0),
                      0u)
                << o.notice;
            bool kept = false;
            for (auto const& entry : fs::directory_iterator(ws.path / "build-release"))
                kept = kept || (entry.path().filename().string().rfind("settings.toml.corrupt-", 0) == 0 &&
                                test_files::slurp(entry.path()) == text);
            EXPECT_TRUE(kept) << "the player's file is kept, set aside";
        }
    }
}

// Another launcher owns the workspace: the stores are shown as the files hold
// them, the preferences stay locked, and nothing in the workspace changes, not
// even the tidying a start does (a corrupt settings file moved aside, the
// temporary file of a save, which may be the other launcher's in flight).
TEST(Startup, InAWorkspaceAnotherLauncherHoldsNothingIsWritten) {
    TempDir ws;
    goodWorkspace(ws.path);
    put(ws.path / "build-release/input.ini", "[mapping]\ncross = y\n");
    put(ws.path / "build-release/input.ini.tmp", "[mapping]\ncross = b\n");
    launcher::Stores stores;
    auto const state = launcher::loadWorkspace(
        ws.path, stores, [] { return true; }, decodeCover, true);
    EXPECT_TRUE(state.otherLauncher);
    EXPECT_FALSE(state.preferencesLoaded);
    EXPECT_EQ(state.notice, launcher::workspaceBusyNotice);
    EXPECT_EQ(stores.bindings.buttons[4], "y");
    EXPECT_TRUE(fs::exists(ws.path / "build-release/input.ini.tmp"));

    put(ws.path / "build-release/settings.toml", "[video\n");
    launcher::Stores again;
    auto const corrupt = launcher::loadWorkspace(
        ws.path, again, [] { return true; }, decodeCover, true);
    expectLinesInOrder(corrupt.notice, {launcher::workspaceBusyNotice, launcher::preferencesFailedNotice}, "");
    EXPECT_TRUE(fs::exists(ws.path / "build-release/settings.toml"));
}
