#pragma once
// Keyboard and mouse bindings, kept in build-release/keybinds.ini: the section
// "player1" for the sixteen PlayStation controls and "duskmere" for strafing
// and the two mouse buttons. The game reads the file too; lines outside our
// twenty entries are kept as they are.
#include "input/conflicts.hpp"
#include "ui/translate.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace launcher {

// SDL 3 scancode names, compared without regard to ASCII case. Empty is no key.
struct KeyPair {
    std::string primary;
    std::string secondary;

    bool operator==(KeyPair const&) const = default;
};

struct Keyboard {
    // Indexed by action: 0-15 as duskmere_button_rows, 16-17 as duskmere_strafe_rows.
    std::array<KeyPair, 18> keys;
    // Left and right button: the lower-case key of a control from "up" to
    // "select", or empty for none.
    std::array<std::string, 2> mouse;

    bool operator==(Keyboard const&) const = default;
};

// Each row: key in the file, label on the Controls page, default key, default
// second key, former key. Null where a row has no such key.
//
// The former key column is the layout of files from before the "duskmere"
// section existed: the entries of "player1" are read on top of it, and such a
// file that sets nothing else is replaced by the current defaults on loading.
inline constexpr char const* duskmere_button_rows[16][5] = {
    {"up", N_("Move forward"), "W", "Up", "Up"},
    {"down", N_("Move back"), "S", "Down", "Down"},
    {"left", N_("Turn left"), "Left", nullptr, "Left"},
    {"right", N_("Turn right"), "Right", nullptr, "Right"},
    {"cross", N_("Interact (Cross)"), "E", "X", "X"},
    {"circle", N_("Inventory / back (Circle)"), "C", nullptr, "S"},
    {"square", N_("Shield (Square)"), "Z", nullptr, "Z"},
    {"triangle", N_("Attack (Triangle)"), "F", nullptr, "A"},
    {"l1", "L1", "Q", nullptr, "Q"},
    {"r1", "R1", nullptr, nullptr, "W"},
    {"l2", "L2", nullptr, nullptr, "E"},
    {"r2", "R2", "R", nullptr, "R"},
    {"l3", "L3", "T", nullptr, "T"},
    {"r3", "R3", "Y", nullptr, "Y"},
    {"start", N_("Pause (Start)"), "Return", nullptr, "Return"},
    {"select", N_("Main menu (Select)"), "Tab", "Right Shift", "Right Shift"},
};

inline constexpr char const* duskmere_strafe_rows[2][5] = {
    {"strafe_left", N_("Strafe left"), "A", nullptr, nullptr},
    {"strafe_right", N_("Strafe right"), "D", nullptr, nullptr},
};

// Only key, label and default are used.
inline constexpr char const* duskmere_mouse_rows[2][5] = {
    {"mouse_left", N_("Left mouse button"), "triangle", nullptr, nullptr},
    {"mouse_right", N_("Right mouse button"), "square", nullptr, nullptr},
};

// Key and label of an action 0-17, across the two tables.
char const* actionKey(std::size_t action);
char const* actionLabel(std::size_t action);

Keyboard defaultKeyboard();

// Reads <workspace>/build-release/keybinds.ini. A file without a "duskmere"
// section that sets nothing but the former layout (or no file at all) gives
// defaultKeyboard(). Throws "Cannot read keybinds.ini" when unreadable.
Keyboard loadKeyboard(std::filesystem::path const& workspace);

// Writes all twenty entries of both sections, keeping every other line.
// Refuses, before reading or writing anything, with std::invalid_argument:
// "Invalid keyboard binding: <name>" for a name holding ',', CR or LF, and
// "Invalid mouse binding: <value>" for a mouse value that names no control.
void saveKeyboard(std::filesystem::path const& workspace, Keyboard const& keyboard);

// Per action and per mouse button: what the player changed in this launcher
// (mine differs from base, what it loaded or last saved) wins; everything
// else takes theirs, what the file holds now.
Keyboard merge(Keyboard const& base, Keyboard const& mine, Keyboard const& theirs, Conflicts* conflicts = nullptr);

// Merges with what the file holds now, saves the result and returns it. The
// file is read once per try and replaced only while unchanged since that
// read (binding_detail::replaceUnchanged).
Keyboard saveMerged(std::filesystem::path const& workspace, Keyboard const& base, Keyboard const& mine,
                    Conflicts* conflicts = nullptr);

namespace keyboard_detail {

// Equal after ASCII lower-casing.
bool same(std::string const& a, std::string const& b);

// Trimmed; "None" in any case is no key.
std::string keyName(std::string text);

// "Key" or "Key, Second" split at the first ','.
KeyPair parse(std::string const& value);

// True when the text names one of actions 0-15 by their key in the file.
bool isButton(std::string const& text);

// "Key", "Key, Second", "None" or "None, Second".
std::string format(KeyPair const& pair);

// Replaces the entries of the given (lower-case) section in place and adds
// the missing ones after the section's last non-empty line, creating the
// section at the end of the file when there is none.
void setSection(std::vector<std::string>& lines, std::string const& name,
                std::vector<std::pair<std::string, std::string>> const& entries);

} // namespace keyboard_detail

} // namespace launcher
