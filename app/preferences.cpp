/*
 * Finds, reads and writes a small text file that holds two on/off switches. The path function
 * gives an empty path when neither folder is usable; loading answers that with the defaults,
 * saving throws. Loading compares lines with the exact strings that saving writes, so the two must
 * change together.
 */
#include "preferences.hpp"
#include "ui/translate.hpp"

#include "input/line_files.hpp"

#include <stdexcept>
#include <system_error>

namespace launcher {

std::filesystem::path launcherPreferencesPath(char const* configHome, char const* home) {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as desktops treat it: it would land the file in whatever
    // folder the launcher was started from.
    if (configHome != nullptr && configHome[0] == '/')
        return std::filesystem::path(configHome) / "duskmere-launcher" / "launcher.ini";
    // An unset, empty or relative home is passed over too, which leaves the empty path.
    if (home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".config" / "duskmere-launcher" / "launcher.ini";
    return {};
}

LauncherPreferences loadLauncherPreferences(std::filesystem::path const& path) {
    LauncherPreferences preferences;
    if (path.empty()) return preferences;
    std::vector<std::string> lines;
    try {
        lines = binding_detail::lines(path);
    } catch (std::exception const&) {
        // Only comfort settings: the defaults serve until the next save replaces the file.
        return preferences;
    }
    for (std::string line : lines) {
        // The loop copies each line so that it can be trimmed: one still ending in a carriage
        // return would match none of the strings. The match is exact, so "speech=on" changes
        // nothing, and of two valid lines the later wins.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "speech = on") preferences.speech = true;
        if (line == "speech = off") preferences.speech = false;
        if (line == "reduced_motion = on") preferences.reducedMotion = true;
        if (line == "reduced_motion = off") preferences.reducedMotion = false;
    }
    return preferences;
}

void saveLauncherPreferences(std::filesystem::path const& path, LauncherPreferences const& preferences) {
    if (path.empty()) throw std::runtime_error(_("Cannot keep the launcher's preferences: no home folder is set."));
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) throw std::system_error(error, fillIn(_("Cannot write %1$s"), {path.parent_path().string()}));
    // The file is rebuilt from the two values, so lines added by hand do not survive a save.
    binding_detail::writeLines(path, {"# The Duskmere launcher's own preferences.", "[launcher]",
                                      std::string("speech = ") + (preferences.speech ? "on" : "off"),
                                      std::string("reduced_motion = ") + (preferences.reducedMotion ? "on" : "off")});
}

} // namespace launcher
