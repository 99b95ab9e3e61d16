/*
 * Loads, merges and saves the four stores as one value by handing each member to the functions of
 * its own type. The stores never affect one another here; what they share is the order settings,
 * bindings, keyboard, cheats and, when saving, one conflict list.
 */
#include "actions/stores.hpp"

#include "settings/settings_file.hpp"
#include "ui/translate.hpp"

namespace launcher {

Stores merge(Stores const& base, Stores const& mine, Stores const& theirs) {
    Stores result;
    result.settings = merge(base.settings, mine.settings, theirs.settings);
    result.bindings = merge(base.bindings, mine.bindings, theirs.bindings);
    result.keyboard = merge(base.keyboard, mine.keyboard, theirs.keyboard);
    result.cheats = merge(base.cheats, mine.cheats, theirs.cheats);
    return result;
}

Stores saveMerged(std::filesystem::path const& workspace, Stores const& base, Stores const& mine,
                  Conflicts* conflicts) {
    // An exception from a later store discards this result although the earlier files are already
    // saved, so the caller then still has only its old base.
    Stores result;
    result.settings = saveMerged(workspace, base.settings, mine.settings, conflicts);
    result.bindings = saveMerged(workspace, base.bindings, mine.bindings, conflicts);
    result.keyboard = saveMerged(workspace, base.keyboard, mine.keyboard, conflicts);
    result.cheats = saveMerged(workspace, base.cheats, mine.cheats, conflicts);
    return result;
}

std::string conflictNotice(Conflicts const& conflicts) {
    std::string notice;
    for (auto const& conflict : conflicts) {
        // The break goes before each line but the first: two conflicts give one newline, with none
        // at the end, and an empty list gives an empty string.
        if (!notice.empty()) notice += '\n';
        // TRANSLATORS: %1$s is a setting, a control or a cheat, %2$s the value
        // the player chose and kept, %3$s the value another program had written.
        notice += fillIn(_("%1$s: kept %2$s; another program had set %3$s"),
                         {translate(conflict.label.c_str()), conflict.kept, conflict.theirs});
    }
    return notice;
}

Stores loadStores(std::filesystem::path const& workspace) {
    Stores stores;
    stores.settings = load(workspace);
    stores.bindings = loadBindings(workspace);
    stores.keyboard = loadKeyboard(workspace);
    stores.cheats = loadCheats(workspace);
    return stores;
}

} // namespace launcher
