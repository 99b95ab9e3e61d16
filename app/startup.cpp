#include "startup.hpp"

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
                           std::function<void(std::filesystem::path const&)> const& loadCover) {
    StartupState state;
    try {
        state.notice = setAsideCorruptSettings(workspace);
        stores.settings = load(workspace);
        stores.bindings = loadBindings(workspace);
        stores.keyboard = loadKeyboard(workspace);
        state.preferencesLoaded = true;
    } catch (std::exception const& e) {
        // The stores not replaced yet keep their defaults; the pages that
        // could save those over the player's files stay locked.
        state.preferencesLoaded = false;
        addLine(state.notice, std::string(preferencesFailedNotice) + e.what());
    }

    try {
        stores.cheats = loadCheats(workspace);
    } catch (std::exception const& e) {
        stores.cheats = Cheats{};
        stores.cheats.loadFailed = true;
        addLine(state.notice, std::string(cheatsFailedNotice) + e.what());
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
