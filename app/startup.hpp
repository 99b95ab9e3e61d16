#pragma once
// Start-up loading: fills the launcher's stores and status from the workspace
// between the window's creation and the first frame. Nothing here stops the
// launcher; every failure becomes a line of the footer notice.
#include "cheats/catalogue.hpp"
#include "input/bindings.hpp"
#include "input/keyboard.hpp"
#include "settings/settings.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace launcher {

// The four stores main owns; pages edit them in place, actions copy them.
struct Stores {
    Settings settings;
    Bindings bindings = defaultBindings();
    Keyboard keyboard = defaultKeyboard();
    Cheats cheats;
};

struct StartupState {
    std::string notice;
    bool preferencesLoaded = false;
    bool buildReady = false;
    int page = 0;
};

inline constexpr char const* preferencesFailedNotice =
    "Cannot load preferences. Correct the reported file and restart.\n";
inline constexpr char const* cheatsFailedNotice = "Cannot load cheats; none will apply. ";
inline constexpr char const* coverPath = "assets/setup/boxart.tga";

// buildReady answers whether the installed build is ready (the caller may have
// started that check early); loadCover loads workspace/coverPath and throws a
// std::exception with the player's message when it cannot.
StartupState loadWorkspace(std::filesystem::path const& workspace, Stores& stores,
                           std::function<bool()> const& buildReady,
                           std::function<void(std::filesystem::path const&)> const& loadCover);

} // namespace launcher
