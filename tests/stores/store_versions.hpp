#pragma once
// Numbered versions of the four stores, each differing from the one before
// in every file the store writes, so that a file can be matched to exactly
// one version.
#include "cheats/catalogue.hpp"
#include "input/bindings.hpp"
#include "input/keyboard.hpp"
#include "settings/settings.hpp"
#include "settings/settings_file.hpp"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace store_versions {

namespace fs = std::filesystem;

inline launcher::Settings settings(std::uint64_t k) {
    launcher::Settings s;
    s.volume = static_cast<std::int32_t>(k % 101);
    s.fieldOfView = static_cast<std::int32_t>(50 + k % 61);
    s.drawDistance = static_cast<std::int32_t>(100 + k % 301);
    s.mouseSensitivity = 0.05 + static_cast<double>(k % 990) / 100.0;
    return s;
}

inline launcher::Bindings bindings(std::uint64_t k) {
    launcher::Bindings b;
    for (std::size_t slot = 0; slot < b.buttons.size(); ++slot)
        b.buttons[slot] = "pad" + std::to_string(k) + "-" + std::to_string(slot);
    return b;
}

inline launcher::Keyboard keyboard(std::uint64_t k) {
    launcher::Keyboard board = launcher::defaultKeyboard();
    for (std::size_t action = 0; action < board.keys.size(); ++action)
        board.keys[action] = {"Key" + std::to_string(k) + "-" + std::to_string(action),
                              action % 2 ? "Second" + std::to_string(k) : ""};
    board.mouse = {launcher::actionKey(k % 16), launcher::actionKey((k + 1) % 16)};
    return board;
}

// Imported, with both cheats ticked, so all three cheat files are written.
inline launcher::Cheats cheats(std::uint64_t k) {
    auto const n = std::to_string(k);
    auto result = launcher::parseCheats("[Gold " + n + "]\n3001A010 63\n[Max HP " + n +
                                        "]\nOptionRange = 1:9999\n80012340 ????\n");
    if (result.entries.size() != 2 || !result.entries[0].reason.empty() || !result.entries[1].reason.empty())
        throw std::logic_error("the versioned cheat file no longer parses as two usable cheats");
    result.imported = true;
    for (auto& entry : result.entries) entry.enabled = true;
    result.entries[1].value = static_cast<std::uint32_t>(1 + k % 9999);
    return result;
}

inline void saveAll(fs::path const& workspace, std::uint64_t k) {
    launcher::save(workspace, settings(k));
    launcher::saveBindings(workspace, bindings(k));
    launcher::saveKeyboard(workspace, keyboard(k));
    launcher::saveCheats(workspace, cheats(k));
}

// Every file the four stores write, below build-release.
inline constexpr char const* files[] = {
    "settings.toml", "input.ini", "keybinds.ini", "cheats.cht", "cheats_enabled.txt", "cheats_active.cht",
};

} // namespace store_versions
