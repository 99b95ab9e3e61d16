// The runner against the stand-in backend and game: setup from the demo
// disc with its progress lines, then play with a ticked cheat.
#include "actions/action_runner.hpp"
#include "actions/readiness.hpp"
#include "actions/setup_progress.hpp"
#include "input/line_files.hpp"

#include "temp_dir.hpp"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using actions_test::readFile;
using actions_test::TempDir;
using launcher::ActionRunner;
namespace fs = std::filesystem;

// Drives ActionRunner with real child processes in one workspace: setup fails, setup succeeds,
// then the game is played twice. Each step builds on the files and log lines left by the one
// before, so their order matters. Because start returns before the action ends, complete polls
// takeCompletion every 5 ms, and the test calls it after each start. After 120 seconds it records
// a failure and returns an empty completion, so the test fails its expectations instead of
// hanging.
ActionRunner::Completion complete(ActionRunner& runner) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto completion = runner.takeCompletion()) return *completion;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the action did not finish within two minutes";
    return {};
}

TEST(EndToEnd, SetupThenPlayWithTheStandIns) {
    TempDir scratch;
    fs::path const ws = scratch.path / "workspace";
    std::string const log = (ws / "launcher-process.log").string();
    fs::create_directory(ws);
    launcher::Result const made = launcher::process_detail::run({PYTHON, DEMO_DIR "/make_workspace.py", ws.string()},
                                                                scratch.path.string(), nullptr);
    // This script's log is in the scratch folder, apart from the workspace log that the progress
    // reads.
    ASSERT_EQ(made.status, 0) << readFile(scratch.path / "launcher-process.log");

    SDL_setenv_unsafe("DUSKMERE_STANDIN_FAST", "1", 1);
    ActionRunner runner(PYTHON, STANDINS_DIR "/setup_backend.py", ws.string());
    // A clock moved by hand: the progress reads it through the reference in its lambda, so adding
    // 301 stands for time passing without a real wait.
    std::uint64_t now = 1000;
    launcher::SetupProgress progress(log, [&now] { return now; });
    launcher::Settings const settings;
    launcher::Bindings const bindings = launcher::defaultBindings();
    launcher::Keyboard const keyboard = launcher::defaultKeyboard();
    std::vector<std::string> const setup{"setup", "--disc", (ws / "disc" / "Duskmere (Demo).bin").string()};

    // A failing setup first, so that the successful one must not show its lines.
    SDL_setenv_unsafe("DUSKMERE_STANDIN_FAIL_AT", "3", 1);
    // Comes before start, so that the lines of the coming run are counted as new.
    progress.restart();
    runner.start("setup", settings, bindings, keyboard, launcher::Cheats{}, setup);
    auto completion = complete(runner);
    EXPECT_EQ(completion.status, 1);
    // The backend's own reason follows, as its last error line in the log.
    EXPECT_EQ(completion.message, "Process exited with code 1. See " + log +
                                      "\nerror: Preparing BIOS failed (forced by DUSKMERE_STANDIN_FAIL_AT=3)");
    progress.poll();
    EXPECT_EQ(progress.stage, "3 / 6  Preparing BIOS");
    EXPECT_FALSE(launcher::ready(ws));
    // Child processes get this from the test's environment, so leaving it set would make the next
    // setup fail too.
    SDL_unsetenv_unsafe("DUSKMERE_STANDIN_FAIL_AT");

    progress.restart();
    now += 301;
    // The second run has not started, so the log still holds the failed run's third step, which
    // must not reappear.
    progress.poll();
    EXPECT_EQ(progress.stage, "Starting setup") << "the failed run's lines are not shown again";
    runner.start("setup", settings, bindings, keyboard, launcher::Cheats{}, setup);
    completion = complete(runner);
    EXPECT_EQ(completion.actionName, "setup");
    EXPECT_EQ(completion.status, 0);
    EXPECT_EQ(completion.message, "Disc setup complete.");
    EXPECT_TRUE(launcher::ready(ws));
    now += 301;
    progress.poll();
    EXPECT_EQ(progress.stage, "6 / 6  Installing game");

    launcher::Cheats cheats = launcher::loadCheats(ws);
    // An empty reason marks a cheat that can be ticked.
    auto usable = std::find_if(cheats.entries.begin(), cheats.entries.end(),
                               [](launcher::CheatEntry const& entry) { return entry.reason.empty(); });
    ASSERT_NE(usable, cheats.entries.end());
    usable->enabled = true;
    runner.start("play", settings, bindings, keyboard, cheats, {});
    completion = complete(runner);
    EXPECT_EQ(completion.actionName, "play");
    EXPECT_EQ(completion.status, 0) << completion.message;
    EXPECT_EQ(completion.message, "Game closed. Ready to play.");

    std::string const report = readFile(ws / "standin-game-report.txt");
    // The newline in the searched text makes the match run to the end of the line, so a longer
    // path would not pass.
    EXPECT_NE(report.find("arg[0]=" + (ws / "build-release" / "DuskmereGame").string() + "\n"), std::string::npos);
    EXPECT_NE(report.find("arg[3]=" + (ws / "game.toml").string() + "\n"), std::string::npos);
    EXPECT_NE(report.find("cwd=" + ws.string() + "\n"), std::string::npos) << report;
    // The path is relative and works because the game's working directory is the workspace, as
    // checked above.
    EXPECT_NE(report.find("env DUSKMERE_CHEATS_FILE=build-release/cheats_active.cht\n"), std::string::npos);
    EXPECT_NE(report.find("env DUSKMERE_VOLUME=100\n"), std::string::npos);
    EXPECT_NE(readFile(log).find("stand-in game report"), std::string::npos) << "the game's output is in the log";

    // Played again with what was loaded as the base: an editor changed the
    // volume before, and the game rebinds Circle while it runs. Neither is
    // reverted, the player's own change is saved, and the completion carries
    // what the files hold once the game has exited.
    launcher::Stores const base = launcher::loadStores(ws);
    // A copy to change, while base keeps what was loaded; the difference between them is the
    // player's own change.
    launcher::Stores mine = base;
    mine.bindings.buttons[4] = "y"; // Cross, changed by the player
    std::string toml = readFile(ws / "build-release" / "settings.toml");
    // The old text is 12 characters long. If it were absent, find would return npos and replace
    // would throw.
    toml.replace(toml.find("volume = 100"), 12, "volume = 15");
    // Written after loading, so mine and base both still say 100 while the file says 15. An
    // unchanged value must give way to the file's.
    launcher::binding_detail::writeText(ws / "build-release" / "settings.toml", toml);
    SDL_setenv_unsafe("DUSKMERE_STANDIN_GAME_INPUT", "[mapping]\ncircle = rightx+\n", 1);
    runner.start("play", mine.settings, mine.bindings, mine.keyboard, mine.cheats, {}, &base);
    completion = complete(runner);
    SDL_unsetenv_unsafe("DUSKMERE_STANDIN_GAME_INPUT");
    EXPECT_EQ(completion.status, 0) << completion.message;
    // The game itself was started with 15, so the editor's value was taken up before launch and
    // not only afterwards.
    EXPECT_NE(readFile(ws / "standin-game-report.txt").find("env DUSKMERE_VOLUME=15\n"), std::string::npos);
    ASSERT_TRUE(completion.files);
    // The three values come from three writers: the volume from the editor, button 4 from the
    // player and button 5 from the running game.
    EXPECT_EQ(completion.files->settings.volume, 15);
    EXPECT_EQ(completion.files->bindings.buttons[4], "y");
    EXPECT_EQ(completion.files->bindings.buttons[5], "rightx+");
    EXPECT_EQ(completion.files->bindings, launcher::loadBindings(ws));

    // Removed so that later tests in the same process do not inherit it.
    SDL_unsetenv_unsafe("DUSKMERE_STANDIN_FAST");
}

} // namespace
