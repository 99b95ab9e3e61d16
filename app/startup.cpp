#include "startup.hpp"
#include "ui/translate.hpp"

#include "actions/workspace_lock.hpp"
#include "input/line_files.hpp"
#include "settings/settings_file.hpp"

#include <exception>

namespace launcher {

namespace {

void addLine(std::string& notice, std::string const& text) {
    if (!notice.empty()) notice += '\n';
    notice += text;
}

} // namespace

StartupState loadWorkspace(std::filesystem::path const& workspace, Stores& stores,
                           std::function<bool()> const& buildReady,
                           std::function<void(std::filesystem::path const&)> const& loadCover, bool otherLauncher,
                           std::string const& lockNotice) {
    StartupState state;
    state.otherLauncher = otherLauncher;
    // A save that a kill or a power cut interrupted leaves its temporary file;
    // once the file it was to replace has loaded whole, it can go. Not while
    // another launcher owns the workspace: that file may be its save in flight.
    auto const loadedWhole = [&](char const* file) {
        if (!otherLauncher) binding_detail::removeInterruptedWrite(workspace / file);
    };
    try {
        if (!otherLauncher) state.notice = setAsideCorruptSettings(workspace);
        stores.settings = load(workspace);
        loadedWhole("build-release/settings.toml");
        stores.bindings = loadBindings(workspace);
        loadedWhole("build-release/input.ini");
        stores.keyboard = loadKeyboard(workspace);
        loadedWhole("build-release/keybinds.ini");
        state.preferencesLoaded = true;
    } catch (std::exception const& e) {
        // The stores not replaced yet keep their defaults; the pages that
        // could save those over the player's files stay locked.
        state.preferencesLoaded = false;
        addLine(state.notice, std::string(_(preferencesFailedNotice)) + e.what());
    }

    try {
        stores.cheats = loadCheats(workspace);
        loadedWhole("build-release/cheats.cht");
        loadedWhole("build-release/cheats_enabled.txt");
        // Written for the game from the two above at every play, so it holds
        // nothing of its own either.
        loadedWhole(activeCheatsPath);
    } catch (std::exception const& e) {
        stores.cheats = Cheats{};
        stores.cheats.loadFailed = true;
        addLine(state.notice, std::string(_(cheatsFailedNotice)) + e.what());
    }

    if (otherLauncher) {
        state.preferencesLoaded = false;
        std::string const rest = std::move(state.notice);
        state.notice = lockNotice.empty() ? std::string(_(workspaceBusyNotice)) : lockNotice;
        if (!rest.empty()) addLine(state.notice, rest);
    }

    state.buildReady = buildReady();

    try {
        loadCover(workspace / coverPath);
    } catch (std::exception const& e) {
        addLine(state.notice, e.what());
    }

    state.page = state.buildReady ? 0 : 5;
    return state;
}

} // namespace launcher
