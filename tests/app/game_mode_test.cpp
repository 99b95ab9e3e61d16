/*
 * Pins down three decisions about how the launcher presents itself: whether the session is a game
 * mode one, whether larger text is wanted, and which SDL events switch fullscreen. The session
 * check takes its variables through a lookup function, so a map stands in for the process
 * environment and the tests neither read nor change the real one. The other two are plain calls on
 * values and hand-filled events.
 */
#include "app/game_mode.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

launcher::EnvironmentLookup environment(std::map<std::string, std::string> const& variables) {
    // The map is captured by value, so the returned pointers stay valid as long as the lookup
    // lives. An unset variable gives nullptr, which differs from one set to an empty string.
    return [variables](char const* name) -> char const* {
        auto const found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

} // namespace

TEST(GameMode, FollowsTheSessionsEnvironment) {
    struct Case {
        std::map<std::string, std::string> variables;
        bool gameMode;
    };
    // Being set is not enough: "0" and an empty value count as off. The desktop name matches in
    // either case and as one part of a colon-separated list.
    Case const cases[] = {
        {{}, false},
        {{{"SteamGamepadUI", "1"}}, true},
        {{{"SteamDeck", "1"}}, true},
        {{{"SteamDeck", "0"}, {"SteamGamepadUI", "0"}}, false},
        {{{"SteamDeck", ""}}, false},
        {{{"XDG_CURRENT_DESKTOP", "gamescope"}}, true},
        {{{"XDG_CURRENT_DESKTOP", "KDE:Gamescope"}}, true},
        {{{"XDG_CURRENT_DESKTOP", "GNOME"}}, false},
        {{{"XDG_CURRENT_DESKTOP", ""}}, false},
        // Steam's desktop client sets neither; a desktop session stays windowed.
        {{{"SteamAppId", "12345"}, {"XDG_CURRENT_DESKTOP", "KDE"}}, false},
    };
    for (Case const& c : cases) {
        std::string where;
        for (auto const& [name, value] : c.variables) where += name + "=" + value + " ";
        EXPECT_EQ(launcher::gameModeSession(environment(c.variables)), c.gameMode) << where;
    }
}

// Game mode wins at any height. Otherwise 800 is the last height that gets larger text, and 0
// means unknown, not short.
TEST(GameMode, LargerTextInGameModeAndOnShortDisplays) {
    EXPECT_TRUE(launcher::readableTextWanted(true, 1440.0f));
    EXPECT_TRUE(launcher::readableTextWanted(true, 0.0f));
    EXPECT_TRUE(launcher::readableTextWanted(false, 800.0f));
    EXPECT_TRUE(launcher::readableTextWanted(false, 512.0f)); // 1366 x 768 at scale 1.5
    EXPECT_FALSE(launcher::readableTextWanted(false, 801.0f));
    EXPECT_FALSE(launcher::readableTextWanted(false, 1080.0f));
    EXPECT_FALSE(launcher::readableTextWanted(false, 0.0f)); // SDL could not tell
}

TEST(GameMode, F11AndThePadsBackButtonToggleFullscreen) {
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.scancode = SDL_SCANCODE_F11;
    EXPECT_TRUE(launcher::togglesFullscreen(event));
    event.key.repeat = true; // held down: one switch, not one per repeat
    EXPECT_FALSE(launcher::togglesFullscreen(event));
    event.key.repeat = false;
    event.key.scancode = SDL_SCANCODE_F10;
    EXPECT_FALSE(launcher::togglesFullscreen(event));
    // Scancode and repeat are back to the accepted values, so the event type alone must cause the
    // refusal.
    event.type = SDL_EVENT_KEY_UP;
    event.key.scancode = SDL_SCANCODE_F11;
    EXPECT_FALSE(launcher::togglesFullscreen(event));

    // SDL_Event is a union, so a new zeroed event keeps key fields from showing through as button
    // fields.
    SDL_Event pad{};
    pad.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    pad.gbutton.button = SDL_GAMEPAD_BUTTON_BACK;
    EXPECT_TRUE(launcher::togglesFullscreen(pad));
    pad.gbutton.button = SDL_GAMEPAD_BUTTON_START;
    EXPECT_FALSE(launcher::togglesFullscreen(pad));
    pad.type = SDL_EVENT_GAMEPAD_BUTTON_UP;
    pad.gbutton.button = SDL_GAMEPAD_BUTTON_BACK;
    EXPECT_FALSE(launcher::togglesFullscreen(pad));
}
