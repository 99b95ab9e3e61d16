#pragma once
// The four stores as one value: the copies main owns and the pages edit, what
// this launcher loaded or last saved of them, and what the files held when an
// action ended.
#include "cheats/catalogue.hpp"
#include "input/bindings.hpp"
#include "input/keyboard.hpp"
#include "settings/settings.hpp"

#include <filesystem>
#include <string>

namespace launcher {

struct Stores {
    Settings settings;
    Bindings bindings = defaultBindings();
    Keyboard keyboard = defaultKeyboard();
    Cheats cheats;
};

// Each store merged on its own: per value, what the player changed from base
// to mine wins, everything else is theirs.
Stores merge(Stores const& base, Stores const& mine, Stores const& theirs);

// Saves the four stores in their fixed order, each merged with what its file
// holds now (see saveMerged of each store), and returns what the files hold
// afterwards. Each file is replaced whole or not at all; a failure stops at
// that store and is rethrown.
// Values both the player and another program changed keep the player's and
// are listed in `conflicts`.
Stores saveMerged(std::filesystem::path const& workspace, Stores const& base, Stores const& mine,
                  Conflicts* conflicts = nullptr);

// One line per value the player and another program both changed, in the
// player's language: "Volume: kept 55; another program had set 37".
std::string conflictNotice(Conflicts const& conflicts);

// The four stores as their files hold them now.
Stores loadStores(std::filesystem::path const& workspace);

} // namespace launcher
