#pragma once
// Key names as the player reads them. The files keep SDL's English scancode
// names, which the game reads too; only what is drawn is translated, and only
// the names made of words: letters, digits, F-keys and symbols read the same
// everywhere and keep SDL's spelling.
#include <string>

namespace launcher {

// The name of a key in the player's language: SDL_GetScancodeName's `name`
// when it has no word to translate (or is unknown here), never empty unless
// `name` is.
std::string keyLabel(std::string const& name);

} // namespace launcher
