#pragma once
// Game mode: a handheld's storefront starts programs full-screen on a small
// screen that is read at arm's length and driven by a pad alone. The session
// says so in the environment: SteamGamepadUI=1, SteamDeck=1 on the handheld
// itself, or gamescope as the desktop. There the window opens covering the
// display, and F11 or the pad's Back (View) button switches between that and
// the ordinary centred window anywhere else too.
//
// Body text grows wherever it is read from afar or on a small screen: in game
// mode and on any display whose logical height is 800 pixels or less. The
// built-in face at 17 pixels has capitals of 10 to 11 pixels and an x-height
// of 8, under the 9 pixels handheld storefronts take as the least a player
// can read on a 7-inch 1280 x 800 screen; at 20 pixels its capitals are 12
// and its x-height 9.
#include <SDL3/SDL_events.h>

#include <functional>

namespace launcher {

// Looks up one environment variable; null when it is not set.
using EnvironmentLookup = std::function<char const*(char const*)>;

bool gameModeSession(EnvironmentLookup const& lookup);

inline constexpr float normalTextPixels = 17.0f;
inline constexpr float readableTextPixels = 20.0f;

// Whether body text takes readableTextPixels; the height is in logical
// pixels (a 1920 x 1080 display at scale 2 is 540 high). Zero or less: SDL
// could not tell, and only game mode decides.
bool readableTextWanted(bool gameMode, float logicalDisplayHeight);

// F11 pressed (not repeated), or the pad's Back button.
bool togglesFullscreen(SDL_Event const& event);

} // namespace launcher
