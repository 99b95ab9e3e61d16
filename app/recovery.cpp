/*
 * Keeps two sets of stores, the player's values and the base they were edited from, in a folder of
 * the workspace, and later merges them over what the files hold. Writing fills a temporary folder
 * and renames it, and the mark written last is what recoveryWaiting looks for. restoreRecovery
 * neither checks that mark nor removes the folder: asking first, then dropping the folder or
 * setting it aside, is left to the caller.
 */
#include "recovery.hpp"

#include "cheats/catalogue.hpp"
#include "input/line_files.hpp"
#include "settings/settings_file.hpp"
#include "ui/translate.hpp"

#include <exception>
#include <map>
#include <system_error>

namespace launcher {

namespace {

namespace fs = std::filesystem;

// Written last: a folder without it was cut off and is not offered.
constexpr char const* completeMark = "complete";
// Present when the cheat choices were kept: an untick-all leaves no choices
// file at all, and must come back as one.
constexpr char const* cheatsMark = "cheats-kept";

// Lays `folder` out like a workspace, so that the ordinary save and load functions work on it. The
// first failure throws; keepForRecovery turns it into its message and deletes the partial folder.
void writeStores(fs::path const& workspace, fs::path const& folder, Stores const& stores) {
    fs::create_directories(folder / "build-release");
    // The files the stores are read against (the game's defaults, the
    // packaged catalogue) beside them, so that they load as they would
    // from the workspace.
    for (char const* shared : {"game.toml", bundledCheatsPath}) {
        fs::path const source = workspace / shared;
        if (!fs::is_regular_file(source)) continue;
        fs::create_directories((folder / shared).parent_path());
        binding_detail::writeText(folder / shared, cheat_detail::read(source));
    }
    save(folder, stores.settings);
    saveBindings(folder, stores.bindings);
    saveKeyboard(folder, stores.keyboard);
    // After a failed load the cheats are only an empty set. Keeping them would later look like the
    // player's choice of no cheats; without the mark, readStores takes the fallback's.
    if (!stores.cheats.loadFailed) {
        saveCheats(folder, stores.cheats);
        binding_detail::writeText(folder / cheatsMark, "");
    }
}

// The stores kept in `folder`; what it lacks (cheats not kept) stays as in `fallback`.
Stores readStores(fs::path const& folder, Stores const& fallback, bool oldCheatsRule) {
    Stores kept = fallback;
    kept.settings = load(folder);
    kept.bindings = loadBindings(folder);
    kept.keyboard = loadKeyboard(folder);
    // A folder in the older layout is judged by the cheat files themselves: either one counts as
    // cheats kept.
    bool const cheats = oldCheatsRule ? fs::exists(folder / "build-release" / "cheats_enabled.txt") ||
                                            fs::exists(folder / "build-release" / "cheats.cht")
                                      : fs::exists(folder / cheatsMark);
    if (cheats) kept.cheats = loadCheats(folder);
    return kept;
}

} // namespace

std::string keepForRecovery(fs::path const& workspace, Stores const& base, Stores const& mine) {
    fs::path const folder = workspace / recoveryFolder;
    fs::path const filling = workspace / (std::string(recoveryFolder) + ".tmp");
    std::error_code error;
    // Leftovers of an interrupted fill must go first, or a stale file, such as an old cheats mark,
    // would pass for part of the new set.
    fs::remove_all(filling, error);
    try {
        writeStores(workspace, filling / "mine", mine);
        writeStores(workspace, filling / "base", base);
        binding_detail::writeText(filling / completeMark, "");
    } catch (std::exception const& e) {
        fs::remove_all(filling, error);
        return e.what();
    }
    // A rename cannot replace a folder that still has files in it, so the previous recovery goes
    // first, and only once the new one is complete. If its removal fails, the rename reports the
    // error.
    fs::remove_all(folder, error);
    fs::rename(filling, folder, error);
    if (error) {
        // Taken before the clean-up, which overwrites `error`.
        std::string const message = error.message();
        fs::remove_all(filling, error);
        return message;
    }
    return {};
}

bool recoveryWaiting(fs::path const& workspace) {
    std::error_code error;
    fs::path const folder = workspace / recoveryFolder;
    // A link in the folder's place does not count. The error-code overloads make a missing or
    // unreadable folder answer false instead of throwing.
    return !fs::is_symlink(folder, error) && fs::is_regular_file(folder / completeMark, error);
}

std::vector<std::string> restoreRecovery(fs::path const& workspace, Stores const& files, Stores& stores) {
    fs::path const folder = workspace / recoveryFolder;
    Stores restored;
    if (fs::is_directory(folder / "mine")) {
        Stores const keptBase = readStores(folder / "base", files, false);
        // Falls back to the kept base, not to `files`: cheats that were not kept then equal the
        // base and look unchanged to the merge.
        Stores const keptMine = readStores(folder / "mine", keptBase, false);
        restored = merge(keptBase, keptMine, files);
    } else {
        // Kept by an earlier launcher without its base: all it holds was
        // the player's.
        restored = readStores(folder, files, true);
    }
    // Named before `stores` is replaced, so that a throw leaves it untouched and the names stay
    // right even if `files` and `stores` are the same object.
    std::vector<std::string> names = changedValues(files, restored);
    stores = std::move(restored);
    return names;
}

void dropRecovery(fs::path const& workspace) {
    std::error_code error;
    fs::remove_all(workspace / recoveryFolder, error);
}

std::string setRecoveryAside(fs::path const& workspace) {
    fs::path const folder = workspace / recoveryFolder;
    for (int n = 1; n < 1000; ++n) {
        fs::path const aside = workspace / (std::string(recoveryFolder) + ".unrestored-" + std::to_string(n));
        std::error_code error;
        // Looks at the name itself, so a dangling link also counts as taken. With 1 and 2 in use
        // the folder goes to 3; a failed rename ends the search with an empty result.
        if (fs::exists(fs::symlink_status(aside, error))) continue;
        fs::rename(folder, aside, error);
        return error ? std::string() : aside.string();
    }
    return {};
}

std::vector<std::string> changedValues(Stores const& before, Stores const& after) {
    std::vector<std::string> names;
    toml::value a(toml::table{}), b(toml::table{});
    settings_detail::assign(a, before.settings);
    settings_detail::assign(b, after.settings);
    // Walks the keys of `after`: one that `before` lacks counts as changed, one found only in
    // `before` is not reported.
    for (auto const& [table, keys] : b.as_table())
        for (auto const& [key, value] : keys.as_table())
            if (!a.contains(table) || !a.at(table).contains(key) || !(a.at(table).at(key) == value))
                names.push_back(key);
    for (std::size_t i = 0; i < before.bindings.buttons.size(); ++i)
        if (before.bindings.buttons[i] != after.bindings.buttons[i])
            names.push_back(fillIn(_("%1$s (controller)"), {_(bindingLabels[i])}));
    for (std::size_t i = 0; i < before.keyboard.keys.size(); ++i)
        if (!(before.keyboard.keys[i] == after.keyboard.keys[i]))
            names.push_back(fillIn(_("%1$s (key)"), {_(actionLabel(i))}));
    for (std::size_t i = 0; i < before.keyboard.mouse.size(); ++i)
        if (before.keyboard.mouse[i] != after.keyboard.mouse[i]) names.push_back(_(duskmere_mouse_rows[i][1]));
    if (before.cheats.text != after.cheats.text || before.cheats.imported != after.cheats.imported) {
        names.push_back(_("the cheat file"));
    } else {
        // Points into `before`, which outlives the map. Of entries sharing a name, the first is
        // the one compared.
        std::map<std::string, CheatEntry const*> was;
        for (CheatEntry const& entry : before.cheats.entries) was.emplace(entry.name, &entry);
        for (CheatEntry const& entry : after.cheats.entries) {
            auto const found = was.find(entry.name);
            // A value counts only while its cheat is on: 5 becoming 9 in a cheat that stays off is
            // not reported.
            bool const same = found != was.end() && found->second->enabled == entry.enabled &&
                              (!entry.enabled || found->second->value == entry.value);
            if (!same) names.push_back(entry.name);
        }
    }
    return names;
}

} // namespace launcher
