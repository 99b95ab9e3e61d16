#include "recovery.hpp"

#include "cheats/catalogue.hpp"
#include "input/line_files.hpp"
#include "settings/settings_file.hpp"

#include <exception>
#include <system_error>

namespace launcher {

namespace {

namespace fs = std::filesystem;

// Written last: a folder without it was cut off and is not offered.
constexpr char const* completeMark = "complete";

} // namespace

std::string keepForRecovery(fs::path const& workspace, Stores const& stores) {
    fs::path const folder = workspace / recoveryFolder;
    fs::path const filling = workspace / (std::string(recoveryFolder) + ".tmp");
    std::error_code error;
    fs::remove_all(filling, error);
    try {
        fs::create_directories(filling / "build-release");
        // The files the stores are read against (the game's defaults, the
        // packaged catalogue) beside them, so that they load as they would
        // from the workspace.
        for (char const* shared : {"game.toml", bundledCheatsPath}) {
            fs::path const source = workspace / shared;
            if (!fs::is_regular_file(source)) continue;
            fs::create_directories((filling / shared).parent_path());
            binding_detail::writeText(filling / shared, cheat_detail::read(source));
        }
        save(filling, stores.settings);
        saveBindings(filling, stores.bindings);
        saveKeyboard(filling, stores.keyboard);
        if (!stores.cheats.loadFailed) saveCheats(filling, stores.cheats);
        binding_detail::writeText(filling / completeMark, "");
    } catch (std::exception const& e) {
        fs::remove_all(filling, error);
        return e.what();
    }
    fs::remove_all(folder, error);
    fs::rename(filling, folder, error);
    if (error) {
        std::string const message = error.message();
        fs::remove_all(filling, error);
        return message;
    }
    return {};
}

bool recoveryWaiting(fs::path const& workspace) {
    std::error_code error;
    fs::path const folder = workspace / recoveryFolder;
    return !fs::is_symlink(folder, error) && fs::is_regular_file(folder / completeMark, error);
}

void restoreRecovery(fs::path const& workspace, Stores& stores) {
    fs::path const folder = workspace / recoveryFolder;
    Stores kept = stores;
    kept.settings = load(folder);
    kept.bindings = loadBindings(folder);
    kept.keyboard = loadKeyboard(folder);
    if (fs::exists(folder / "build-release" / "cheats_enabled.txt") ||
        fs::exists(folder / "build-release" / "cheats.cht"))
        kept.cheats = loadCheats(folder);
    stores = std::move(kept);
}

void dropRecovery(fs::path const& workspace) {
    std::error_code error;
    fs::remove_all(workspace / recoveryFolder, error);
}

} // namespace launcher
