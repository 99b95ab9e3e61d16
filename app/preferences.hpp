#pragma once
// The launcher's own preferences, the player's and not the workspace's:
// whether it speaks, how large its text is, its high-contrast look and
// reduced motion. They follow the player to every workspace, so they live
// in the desktop's configuration folder, never beside the game's files.
#include <filesystem>
#include <string>

namespace launcher {

struct LauncherPreferences {
    bool speech = false;
    bool reducedMotion = false; // nothing on screen moves by itself
    bool operator==(LauncherPreferences const&) const = default;
};

// $XDG_CONFIG_HOME/duskmere-launcher/launcher.ini, or ~/.config/... ;
// empty when neither is known.
std::filesystem::path launcherPreferencesPath(char const* configHome, char const* home);

// What the file says; a missing, unreadable or odd file gives the defaults
// for what it does not say.
LauncherPreferences loadLauncherPreferences(std::filesystem::path const& path);

// Written through the atomic write; throws std::runtime_error with a
// message for the player when it cannot be written.
void saveLauncherPreferences(std::filesystem::path const& path, LauncherPreferences const& preferences);

} // namespace launcher
