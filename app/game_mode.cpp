#include "game_mode.hpp"

#include <cctype>
#include <string>
#include <string_view>

namespace launcher {

namespace {

// Set to anything but empty or "0", as the storefront sets "1".
bool switchedOn(char const* value) { return value != nullptr && *value != '\0' && std::string_view(value) != "0"; }

// gamescope's session names itself in XDG_CURRENT_DESKTOP, alone or in a
// colon-separated list, in whatever case.
bool namesGamescope(char const* desktops) {
    if (desktops == nullptr) return false;
    std::string lower(desktops);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("gamescope") != std::string::npos;
}

} // namespace

bool gameModeSession(EnvironmentLookup const& lookup) {
    return switchedOn(lookup("SteamGamepadUI")) || switchedOn(lookup("SteamDeck")) ||
           namesGamescope(lookup("XDG_CURRENT_DESKTOP"));
}

bool readableTextWanted(bool gameMode, float logicalDisplayHeight) {
    return gameMode || (logicalDisplayHeight > 0.0f && logicalDisplayHeight <= 800.5f);
}

bool togglesFullscreen(SDL_Event const& event) {
    if (event.type == SDL_EVENT_KEY_DOWN) return event.key.scancode == SDL_SCANCODE_F11 && !event.key.repeat;
    if (event.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) return event.gbutton.button == SDL_GAMEPAD_BUTTON_BACK;
    return false;
}

} // namespace launcher
