#include "actions/stores.hpp"

#include "settings/settings_file.hpp"

namespace launcher {

Stores merge(Stores const& base, Stores const& mine, Stores const& theirs) {
    Stores result;
    result.settings = merge(base.settings, mine.settings, theirs.settings);
    result.bindings = merge(base.bindings, mine.bindings, theirs.bindings);
    result.keyboard = merge(base.keyboard, mine.keyboard, theirs.keyboard);
    result.cheats = merge(base.cheats, mine.cheats, theirs.cheats);
    return result;
}

Stores saveMerged(std::filesystem::path const& workspace, Stores const& base, Stores const& mine) {
    Stores result;
    result.settings = saveMerged(workspace, base.settings, mine.settings);
    result.bindings = saveMerged(workspace, base.bindings, mine.bindings);
    result.keyboard = saveMerged(workspace, base.keyboard, mine.keyboard);
    result.cheats = saveMerged(workspace, base.cheats, mine.cheats);
    return result;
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
