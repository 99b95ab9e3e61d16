/*
 * Runs the same script twice through launcher::run, first with settings and then with a null
 * pointer for them, and compares the environment each child saw with the one it should have had.
 * The second run overwrites child-environ, so the first result is parsed into seen beforehand.
 */
#include "actions/process.hpp"

#include "settings/game_environment.hpp"
#include "settings/settings.hpp"

#include "environment.hpp"
#include "temp_dir.hpp"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using actions_test::launcherEnvironment;
using actions_test::parseEnviron;

using actions_test::readFile;
using actions_test::TempDir;

TEST(ProcessGame, SettingsGiveTheChildTheTwentyGameVariables) {
    TempDir workspace;
    std::string const child = ACTIONS_FIXTURES "/child.sh";
    SDL_setenv_unsafe("DUSKMERE_VOLUME", "inherited", 1);
    SDL_setenv_unsafe("DUSKMERE_CHEATS_FILE", "inherited.cht", 1);

    launcher::Settings settings;
    settings.volume = 35;
    launcher::Result const game = launcher::run({child, "0"}, workspace.path.string(), &settings, "");
    EXPECT_EQ(game.status, 0);
    EXPECT_EQ(game.message, "Game closed. Ready to play.");
    auto expected = launcherEnvironment();
    // Game variables are laid over the launcher's own, so inherited entries are replaced and
    // unrelated ones stay. The literal 35 checked below does not depend on gameEnvironment.
    for (auto const& [name, value] : launcher::gameEnvironment(settings, "")) expected[name] = value;
    auto const seen = parseEnviron(readFile(workspace.path / "child-environ"));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen.at("DUSKMERE_VOLUME"), "35");
    EXPECT_EQ(seen.at("DUSKMERE_CHEATS_FILE"), "") << "an inherited value is replaced, even by an empty one";

    launcher::Result const setup = launcher::run({child, "0"}, workspace.path.string(), nullptr, "ignored.cht");
    EXPECT_EQ(setup.message, "Disc setup complete.");
    // The launcher's own, and the setup's token that proves its processes.
    auto setupSaw = parseEnviron(readFile(workspace.path / "child-environ"));
    // Erasing proves that the token was there exactly once and leaves a map that must equal the
    // launcher's environment.
    EXPECT_EQ(setupSaw.erase("DUSKMERE_SETUP_TOKEN"), 1u);
    EXPECT_EQ(setupSaw, launcherEnvironment());
    EXPECT_EQ(seen.count("DUSKMERE_SETUP_TOKEN"), 0u) << "the game carries no setup token";

    SDL_unsetenv_unsafe("DUSKMERE_VOLUME");
    SDL_unsetenv_unsafe("DUSKMERE_CHEATS_FILE");
}

} // namespace
