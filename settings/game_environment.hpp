#pragma once
// The environment variables that carry the settings to the game process.
#include "settings/settings.hpp"

#include <array>
#include <string>
#include <utility>

namespace launcher {

// Name and value, always the same 20 names in the same order.
using GameEnvironment = std::array<std::pair<std::string, std::string>, 20>;

// cheatsFile is passed through unchanged; empty means no cheats are active.
GameEnvironment gameEnvironment(Settings const& settings, std::string const& cheatsFile);

} // namespace launcher
