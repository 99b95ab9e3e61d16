#pragma once
// Start-up loading: fills the launcher's stores and status from the workspace
// between the window's creation and the first frame. Nothing here stops the
// launcher; every failure becomes a line of the footer notice.
#include "actions/stores.hpp"
#include "cheats/catalogue.hpp"
#include "input/bindings.hpp"
#include "input/keyboard.hpp"
#include "settings/settings.hpp"
#include "ui/translate.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace launcher {

struct StartupState {
    std::string notice;
    bool preferencesLoaded = false;
    bool buildReady = false;
    int page = 0;
    // Another launcher holds the workspace: nothing here may write to it.
    bool otherLauncher = false;
};

inline constexpr char const* preferencesFailedNotice =
    N_("Cannot load preferences. Correct the reported file and restart.\n");
inline constexpr char const* cheatsFailedNotice = N_("Cannot load cheats; none will apply. ");
inline constexpr char const* coverPath = "assets/setup/boxart.tga";

// buildReady answers whether the installed build is ready (the caller may have
// started that check early); loadCover loads workspace/coverPath and throws a
// std::exception with the player's message when it cannot.
// otherLauncher: another launcher holds the workspace (see WorkspaceLock). The
// stores are read as they are, with nothing set aside or tidied away, the
// preferences stay locked and the notice says why: lockNotice, or when that
// is empty, that another launcher has the workspace open.
StartupState loadWorkspace(std::filesystem::path const& workspace, Stores& stores,
                           std::function<bool()> const& buildReady,
                           std::function<void(std::filesystem::path const&)> const& loadCover,
                           bool otherLauncher = false, std::string const& lockNotice = {});

} // namespace launcher
