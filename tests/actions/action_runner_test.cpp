/*
 * Drives an ActionRunner through its setup, save and play actions in a temporary workspace, with
 * shell scripts in place of the real backend and game. A test prepares files, settings and cheats,
 * starts an action, waits for the worker's result, takes it, then compares the message, the status
 * and the files left behind. The scripts and the tests talk through files in the workspace: one
 * named hold keeps a backend running until it is removed, and reports written by the game show
 * what it was given. A finished action counts as busy until its completion is taken, so each start
 * is followed by a take before the next one.
 */
#include "actions/action_runner.hpp"

#include "actions/readiness.hpp"
#include "actions/setup_progress.hpp"
#include "settings/game_environment.hpp"

#include "environment.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace {

using actions_test::parseEnviron;

using actions_test::readFile;
using actions_test::TempDir;
using actions_test::writeFile;
using launcher::ActionRunner;
namespace fs = std::filesystem;

std::string const fixtures = ACTIONS_FIXTURES;

// Two cheats the engine accepts and one it refuses.
std::string const cheatText = "[Infinite health]\n3001A000 01\n[Moon jump]\n3001A004 02\n[Broken]\n80000000 FFFF\n";

// Every file below the workspace with its contents, to show that nothing changed.
std::map<std::string, std::string> snapshot(fs::path const& root) {
    // Folders are entered as "<dir>", so an empty folder made by a refused action would show up as
    // a difference too. Keys are relative to the root.
    std::map<std::string, std::string> files;
    for (auto const& entry : fs::recursive_directory_iterator(root))
        files[fs::relative(entry.path(), root).string()] = entry.is_regular_file() ? readFile(entry.path()) : "<dir>";
    return files;
}

// Gives every test its own workspace, a runner on it and the inputs an action needs. Tests change
// settings and cheats directly and the next start() passes them on.
class Runner : public ::testing::Test {
protected:
    // The runner takes an interpreter and a script, so /bin/sh with a shell script stands where
    // Python and the real backend would. The initialisers read workspace and then ws, which works
    // because the members are declared in that order.
    Runner()
        : ws(workspace.path.string()), runner(std::make_unique<ActionRunner>("/bin/sh", fixtures + "/backend.sh", ws)) {
    }

    fs::path file(std::string const& relative) const { return workspace.path / relative; }

    // Makes the workspace count as ready: the marker holds the executable's digest and a line
    // feed. Overwriting lets a test call this again to restore an executable it has altered, with
    // a marker that matches.
    void installGame() const {
        fs::create_directories(file("build-release"));
        fs::copy_file(fixtures + "/game.sh", file("build-release/DuskmereGame"), fs::copy_options::overwrite_existing);
        writeFile(file(".build-ready"),
                  launcher::readiness_detail::fileDigest(file("build-release/DuskmereGame")) + "\n");
        ASSERT_TRUE(launcher::ready(workspace.path));
    }

    void start(std::string const& action, std::vector<std::string> arguments = {}) {
        runner->start(action, settings, bindings, keyboard, cheats, std::move(arguments));
    }

    // Waits for the worker to store its result; a test never hangs for good.
    void waitUntilFinished() const {
        // A steady clock keeps the limit at a minute even when the system time is changed
        // meanwhile.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                // The lock covers just the look at the flag. Holding it through the sleep as well
                // would keep the worker from storing its result for most of the time.
                std::lock_guard lock(runner->mutex);
                if (runner->finished) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // FAIL returns from this helper alone, not from the test that called it, and it needs a
        // function returning void.
        FAIL() << "the action did not finish within a minute";
    }

    // Waits for the running action and takes its result, which also makes the runner idle again.
    // When there is none, the test is marked failed and gets a placeholder whose status, -2,
    // matches no status expected here, so the checks that follow can still run without reading an
    // empty optional.
    ActionRunner::Completion complete() {
        waitUntilFinished();
        auto completion = runner->takeCompletion();
        EXPECT_TRUE(completion.has_value());
        return completion.value_or(ActionRunner::Completion{"<none>", -2, "<none>"});
    }

    // Declared first, so it is destroyed last: the runner's destructor waits for a running action,
    // which may still use files in the workspace.
    TempDir workspace;
    std::string ws;
    // Held by pointer so that a test can put a runner with another script in its place, or destroy
    // it early and watch what the destructor does.
    std::unique_ptr<ActionRunner> runner;
    launcher::Settings settings;
    launcher::Bindings bindings = launcher::defaultBindings();
    launcher::Keyboard keyboard = launcher::defaultKeyboard();
    launcher::Cheats cheats;
};

TEST_F(Runner, StartsIdle) {
    EXPECT_EQ(runner->python, "/bin/sh");
    EXPECT_EQ(runner->workspace, ws);
    EXPECT_EQ(runner->workspacePath, workspace.path);
    EXPECT_FALSE(runner->isBusy());
    EXPECT_EQ(runner->action(), "");
    EXPECT_EQ(runner->status, -1);
    EXPECT_FALSE(runner->takeCompletion().has_value());
}

TEST_F(Runner, CompletionIsDeliveredOnceAndBusyLastsUntilItIsTaken) {
    // The file has to exist before the start, or the backend could finish before the checks for a
    // running action are made.
    writeFile(file("hold"), "");
    start("setup", {"setup", "--disc", "no-marker"});
    EXPECT_TRUE(runner->isBusy());
    EXPECT_EQ(runner->action(), "setup");
    EXPECT_FALSE(runner->takeCompletion().has_value()) << "the backend is still held";

    fs::remove(file("hold"));
    waitUntilFinished();
    EXPECT_TRUE(runner->isBusy()) << "the result is stored but not taken";

    auto const completion = runner->takeCompletion();
    ASSERT_TRUE(completion.has_value());
    EXPECT_EQ(completion->actionName, "setup");
    // The backend did not fail here; -1 marks an outcome the runner decided itself, as opposed to
    // a process's exit code such as 4.
    EXPECT_EQ(completion->status, -1);
    EXPECT_EQ(completion->message, "Setup finished but build is not ready");

    EXPECT_FALSE(runner->isBusy());
    EXPECT_FALSE(runner->takeCompletion().has_value());
    EXPECT_EQ(runner->action(), "setup") << "the last action's name is kept";

    // The next action replaces the last one's result.
    start("save");
    auto const saved = complete();
    EXPECT_EQ(saved.actionName, "save");
    EXPECT_EQ(saved.status, 0);
    EXPECT_EQ(saved.message, "Settings saved");
    EXPECT_FALSE(runner->takeCompletion().has_value());
}

TEST_F(Runner, SetupRunsTheBackendInTheWorkspace) {
    std::string const logPath = ws + "/launcher-process.log";
    // One setup run. The cases share a workspace and their order matters: the third installs a
    // build, and the fourth expects it to survive a failed setup.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
        bool ready;
    };
    // The backend's reason follows the exit code; a typed path reaches the
    // backend absolute, taken from the workspace, so none looks like an option.
    Case const cases[] = {
        {{"setup", "--disc", "fail"},
         4,
         "Process exited with code 4. See " + logPath + "\ncannot set up from fail",
         false},
        {{"setup", "--disc", "no-marker", "--bios", "/bios dir/scph 1001.bin"},
         -1,
         "Setup finished but build is not ready",
         false},
        {{"setup", "--disc", "install"}, 0, "Disc setup complete.", true},
        {{"setup", "--disc", "-install", "--bios", "--version"},
         4,
         "Process exited with code 4. See " + logPath + "\ncannot set up from -install",
         true}, // the build installed before stays
    };
    // Works out the arguments the backend should receive. With "--disc", "-install", "--bios",
    // "--version" the two values become ws/-install and ws/--version, while "/bios dir/scph
    // 1001.bin" begins with a slash and stays as it is, one argument despite its spaces.
    auto const absolute = [&](std::vector<std::string> arguments) {
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
            if ((arguments[i] == "--disc" || arguments[i] == "--bios") && arguments[i + 1][0] != '/')
                arguments[i + 1] = ws + "/" + arguments[i + 1];
        return arguments;
    };
    fs::copy_file(fixtures + "/game.sh", file("game-source"));
    for (auto const& c : cases) {
        // The log is compared from its first byte, so lines from the case before must not be
        // there.
        fs::remove(file("launcher-process.log"));
        start("setup", c.arguments);
        auto const completion = complete();
        EXPECT_EQ(completion.actionName, "setup");
        EXPECT_EQ(completion.status, c.status) << c.arguments[2];
        EXPECT_EQ(completion.message, c.message);
        EXPECT_EQ(launcher::ready(workspace.path), c.ready);

        std::string expected = "backend arg: --workspace\nbackend arg: " + ws + "\n";
        for (auto const& argument : absolute(c.arguments)) expected += "backend arg: " + argument + "\n";
        expected += "backend cwd: " + ws + "\n";
        // Just the beginning is compared, since the backend's own output may follow. A log shorter
        // than expected fails as well, because substr then returns less.
        EXPECT_EQ(readFile(file("launcher-process.log")).substr(0, expected.size()), expected);
    }
}

TEST_F(Runner, PlayIsRefusedWithoutAReadyBuildAndTouchesNothing) {
    writeFile(file("build-release/settings.toml"), "# the player's file\n");
    writeFile(file("build-release/input.ini"), "[mapping]\n");
    cheats = launcher::parseCheats(cheatText);
    cheats.entries[0].enabled = true;
    // The volume and the ticked cheat differ from what is on disk, so a play that saved before
    // checking the build would alter the files and break the snapshot comparison.
    settings.volume = 7;

    // The first state matches neither branch below and so runs with no game at all. The other two
    // install a good build first and then spoil one part of it.
    for (char const* state : {"nothing installed", "executable changed", "marker removed"}) {
        if (std::string(state) == "executable changed") {
            installGame();
            std::string game = readFile(file("build-release/DuskmereGame"));
            // Swaps the last byte for one that is sure to differ, so the digest no longer matches
            // the marker although the file keeps its size.
            game.back() = game.back() == '\n' ? ' ' : '\n';
            writeFile(file("build-release/DuskmereGame"), game);
        }
        if (std::string(state) == "marker removed") {
            installGame();
            fs::remove(file(".build-ready"));
        }
        // Taken after the state is set up, so the comparison covers what the action did and not
        // the test's own changes.
        auto const before = snapshot(workspace.path);
        start("play");
        auto const completion = complete();
        EXPECT_EQ(completion.actionName, "play");
        EXPECT_EQ(completion.status, -1) << state;
        EXPECT_EQ(completion.message, "Build is missing or changed") << state;
        EXPECT_FALSE(completion.saved) << state;
        EXPECT_EQ(completion.buildReady, std::optional<bool>(false)) << state;
        EXPECT_EQ(snapshot(workspace.path), before) << state;
    }
}

TEST_F(Runner, PlaySavesEverythingThenRunsTheGame) {
    installGame();
    settings.volume = 42;
    settings.frameUnlock = false;

    // One choice of ticked cheats, by index into the parsed list, and the cheat file the game
    // should be told about. Index 2 is the cheat the engine refuses, so ticking it alone gives an
    // empty name, the same as ticking none.
    struct Case {
        char const* what;
        std::set<std::size_t> ticked;
        char const* cheatFile;
    };
    Case const cases[] = {
        {"no cheat ticked", {}, ""},
        {"only an unusable cheat ticked", {2}, ""},
        {"a usable cheat ticked", {0, 2}, "build-release/cheats_active.cht"},
    };
    for (auto const& c : cases) {
        // Parsed afresh for each case, so ticks from the case before do not carry over.
        cheats = launcher::parseCheats(cheatText);
        ASSERT_EQ(cheats.entries.size(), 3u);
        ASSERT_TRUE(cheats.entries[0].reason.empty());
        ASSERT_FALSE(cheats.entries[2].reason.empty());
        for (std::size_t i : c.ticked) cheats.entries[i].enabled = true;

        start("play");
        auto const completion = complete();
        EXPECT_EQ(completion.actionName, "play");
        EXPECT_EQ(completion.status, 0) << c.what;
        EXPECT_EQ(completion.message, "Game closed. Ready to play.") << c.what;

        std::string expected = "arg: " + ws +
                               "/build-release/DuskmereGame\narg: --no-launcher\narg: --game\narg: " + ws +
                               "/game.toml\ncwd: " + ws + "\n" +
                               "saved: build-release/settings.toml\nsaved: build-release/input.ini\n"
                               "saved: build-release/keybinds.ini\n";
        // The usable cheat comes last in the table because its files stay in the workspace; in an
        // earlier place they would show up in the reports of the cases after it.
        if (*c.cheatFile != '\0')
            expected += "saved: build-release/cheats_enabled.txt\nsaved: build-release/cheats_active.cht\n";
        EXPECT_EQ(readFile(file("game-report")), expected) << c.what;

        auto const seen = parseEnviron(readFile(file("game-environ")));
        // Checks the whole environment against the launcher's own function. The two fixed checks
        // after the loop do not depend on that function, so a mistake inside it cannot hide by
        // appearing on both sides.
        for (auto const& [name, value] : launcher::gameEnvironment(settings, c.cheatFile)) {
            ASSERT_TRUE(seen.count(name)) << name;
            EXPECT_EQ(seen.at(name), value) << c.what << ": " << name;
        }
        EXPECT_EQ(seen.at("DUSKMERE_VOLUME"), "42");
        EXPECT_EQ(seen.at("DUSKMERE_CHEATS_FILE"), c.cheatFile);
    }
}

TEST_F(Runner, AGameThatFailsReportsItsExitCode) {
    installGame();
    writeFile(file("game-exit-code"), "3\n");
    start("play");
    auto const completion = complete();
    EXPECT_EQ(completion.status, 3);
    EXPECT_EQ(completion.message, "Process exited with code 3. See " + ws + "/launcher-process.log");
    EXPECT_TRUE(completion.saved) << "the stores were written before the game ran";
}

TEST_F(Runner, OnlyARunningSetupIsCancelledAndReadinessIsRecomputed) {
    EXPECT_FALSE(runner->cancel()) << "nothing runs";
    installGame();
    writeFile(file("hold"), "");
    // Left to finish, this setup would end with code 4, so the -1 and the message below can come
    // from nothing but the cancelling.
    start("setup", {"setup", "--disc", "fail"});
    EXPECT_TRUE(runner->cancel());
    EXPECT_TRUE(runner->cancelling());
    auto const completion = complete();
    EXPECT_EQ(completion.status, -1);
    EXPECT_EQ(completion.message, "Setup cancelled.");
    EXPECT_EQ(completion.buildReady, std::optional<bool>(true)) << "the build from before is still there";
    // The backend leaves this file when it reaches its end; its absence shows that it was stopped,
    // not waited for.
    EXPECT_FALSE(fs::exists(file("backend-finished")));

    start("save");
    EXPECT_FALSE(runner->cancelling()) << "a new action starts uncancelled";
    EXPECT_FALSE(runner->cancel()) << "a save is never cut off";
    EXPECT_EQ(complete().message, "Settings saved");
}

TEST_F(Runner, WakesTheFrameLoopWhenAnActionFinishes) {
    // Atomic because the callback may run on the worker's thread while the test reads the count.
    std::atomic<int> wakes{0};
    runner->wake = [&wakes] { ++wakes; };
    start("save");
    complete();
    // The result can be taken before the wake call has happened, so the count gets a wait of its
    // own.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (wakes.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(wakes.load(), 1);
}

TEST_F(Runner, SaveWritesTheStoresAndRemovesStaleCheatFiles) {
    cheats = launcher::parseCheats(cheatText);
    cheats.entries[1].enabled = true;
    start("save");
    auto completion = complete();
    EXPECT_EQ(completion.status, 0);
    EXPECT_EQ(completion.message, "Settings saved");
    for (char const* name : {"settings.toml", "input.ini", "keybinds.ini", "cheats_enabled.txt", "cheats_active.cht"})
        EXPECT_TRUE(fs::is_regular_file(file("build-release") / name)) << name;
    EXPECT_EQ(readFile(file("build-release/cheats_enabled.txt")), "Moon jump\n");

    // With nothing ticked both cheat files must be deleted, not left with the names and codes of
    // the save before.
    cheats.entries[1].enabled = false;
    start("save");
    completion = complete();
    EXPECT_EQ(completion.status, 0);
    EXPECT_FALSE(fs::exists(file("build-release/cheats_enabled.txt")));
    EXPECT_FALSE(fs::exists(file("build-release/cheats_active.cht")));
}

// A store whose file cannot be written (here a folder with something in it
// stands where the file belongs) fails the action, and the stores after it
// in the order are left as they were.
TEST_F(Runner, TheFirstFailingSaveStopsTheRest) {
    // The order in which the stores are written. With input.ini blocked, settings.toml must be
    // there and keybinds.ini and cheats_enabled.txt must not. cheats_active.cht comes after all
    // four and is checked on its own below.
    std::vector<std::string> const order{"settings.toml", "input.ini", "keybinds.ini", "cheats_enabled.txt"};
    for (std::size_t blocked = 0; blocked < order.size(); ++blocked) {
        for (std::string const& action : {std::string("save"), std::string("play")}) {
            fs::remove_all(file("build-release"));
            fs::remove(file(".build-ready"));
            // Play looks at the build before it saves. Without a ready one it would be refused
            // with the same -1, and the test would pass without a save being tried.
            if (action == "play") installGame();
            // A folder that is not empty can be neither opened for writing as a file nor replaced
            // by renaming a file over it.
            writeFile(file("build-release") / order[blocked] / "keep", "");
            cheats = launcher::parseCheats(cheatText);
            cheats.entries[0].enabled = true;

            start(action);
            auto const completion = complete();
            EXPECT_EQ(completion.status, -1) << action << " with " << order[blocked] << " blocked";
            EXPECT_FALSE(completion.message.empty());
            for (std::size_t i = 0; i < order.size(); ++i) {
                fs::path const path = file("build-release") / order[i];
                if (i < blocked) {
                    EXPECT_TRUE(fs::is_regular_file(path)) << order[i] << " comes before " << order[blocked];
                } else if (i > blocked) {
                    EXPECT_FALSE(fs::exists(path)) << order[i] << " comes after " << order[blocked];
                }
            }
            EXPECT_FALSE(fs::exists(file("build-release/cheats_active.cht")));
            EXPECT_FALSE(fs::exists(file("game-report"))) << "the game never starts after a failed save";
        }
    }
}

TEST_F(Runner, ABackendHardOnTheLauncherEndsWhenItExits) {
    // Polled as the frame loop polls it while the backend runs: the stage
    // follows the backend and no more than one bounded line is ever kept.
    runner = std::make_unique<ActionRunner>("/bin/sh", fixtures + "/loud_backend.sh", ws);
    struct Case {
        char const* mode;
        char const* stage; // of the backend's last line
    };
    // The garbage case ends in bytes that are not valid UTF-8: ff and fe never occur in it, and ed
    // a0 80 encodes a surrogate. The stage must still hold them byte for byte.
    for (Case const c : {Case{"flood", "3 / 3  Done"}, Case{"garbage", "3 / 3  caf\xc3\xa9 \xff\xfe \xed\xa0\x80"},
                         Case{"grandchild", "3 / 3  Done"}}) {
        SCOPED_TRACE(c.mode);
        fs::remove(file("launcher-process.log"));
        if (std::string(c.mode) == "grandchild") writeFile(file("hold"), "");
        std::uint64_t now = 0;
        // Each reading of this clock is 301 later than the last (301, 602, 903), so time as the
        // progress sees it moves with its own readings and not with the speed of the machine.
        launcher::SetupProgress progress(file("launcher-process.log"), [&now] { return now += 301; });
        progress.restart();
        start("setup", {"setup", "--disc", c.mode});
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (runner->isBusy() && std::chrono::steady_clock::now() < deadline) {
            progress.poll();
            ASSERT_LE(progress.partial.size(), launcher::SetupProgress::maxLine);
            // Taking the result is what ends the busy state; without it the loop would run on to
            // the deadline.
            if (runner->takeCompletion()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The grandchild still holds the output open: the action ended with
        // the backend all the same.
        ASSERT_FALSE(runner->isBusy()) << "the action did not end within a minute";
        // Checked before hold is removed, so it proves that the action ended while the grandchild
        // was still running.
        EXPECT_FALSE(fs::exists(file("grandchild-done")));
        fs::remove(file("hold"));
        // The action may end with part of the log still unread, so polling goes on until the
        // progress has caught up; the last stage is certain only then.
        do progress.poll();
        while (progress.behind);
        EXPECT_EQ(progress.stage, c.stage);
        if (std::string(c.mode) == "grandchild") {
            // Waits for the grandchild to end, so that it does not go on writing into a workspace
            // that is being deleted.
            while (!fs::exists(file("grandchild-done")) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

TEST_F(Runner, DestroyingTheRunnerWaitsForTheRunningAction) {
    writeFile(file("hold"), "");
    start("setup", {"setup", "--disc", "fail"});
    // The destructor blocks this thread until the backend ends, so another thread has to let the
    // backend go. The delay makes it likely that the destructor is already waiting by then.
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        fs::remove(file("hold"));
    });
    runner.reset();
    // An EXPECT and not an ASSERT: leaving the test here would destroy a thread that has not been
    // joined, which terminates the whole program.
    EXPECT_TRUE(fs::exists(file("backend-finished"))) << "the destructor returned before the backend ended";
    release.join();
}

} // namespace
