#pragma once
// Controller bindings: which physical gamepad input presses each of the
// sixteen PlayStation controls. They live in the "mapping" section of
// build-release/input.ini, a file the game reads too and which may hold the
// game's own device-specific sections, so a save touches only the entries
// whose value changed and leaves every other byte where it was.
#include "input/conflicts.hpp"
#include "ui/translate.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>

namespace launcher {

struct Bindings {
    // Source name per slot, stored exactly as read or chosen; empty is unbound.
    std::array<std::string, 16> buttons;

    bool operator==(Bindings const&) const = default;
};

// Key of each slot in input.ini, in slot order.
inline constexpr std::array<char const*, 16> bindingKeys{
    "up", "down", "left", "right", "cross", "circle", "square", "triangle",
    "l1", "r1",   "l2",   "r2",    "l3",    "r3",     "start",  "select",
};

// What the Controls page calls each slot.
inline constexpr std::array<char const*, 16> bindingLabels{
    N_("Up"), N_("Down"), N_("Left"), N_("Right"), N_("Cross"), N_("Circle"), N_("Square"), N_("Triangle"),
    "L1",     "R1",       "L2",       "R2",        "L3",        "R3",         N_("Start"),  N_("Select"),
};

// The SDL 3 gamepad names offered on the Controls page; the empty one last
// stands for "Unbound". Stored values are never checked against this list:
// the game may accept more than we offer.
inline constexpr std::array<char const*, 25> bindingSources{
    "a",
    "b",
    "x",
    "y",
    "back",
    "start",
    "leftshoulder",
    "rightshoulder",
    "lefttrigger",
    "righttrigger",
    "leftstick",
    "rightstick",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "leftx-",
    "leftx+",
    "lefty-",
    "lefty+",
    "rightx-",
    "rightx+",
    "righty-",
    "righty+",
    "",
};

Bindings defaultBindings();

// Reads <workspace>/build-release/input.ini on top of the defaults. A missing
// file gives the defaults; an unreadable one throws "Cannot read input.ini".
Bindings loadBindings(std::filesystem::path const& workspace);

// Writes the bindings into <workspace>/build-release/input.ini, rewriting only
// the entries whose value differs from what the file yields now. Throws
// std::invalid_argument("Invalid controller binding value") before touching
// anything when a value could not be read back (line break, ';' or '#').
void saveBindings(std::filesystem::path const& workspace, Bindings const& bindings);

// Per slot: a slot the player changed in this launcher (mine differs from
// base, what this launcher loaded or last saved) keeps mine; every other slot
// takes theirs, what the file holds now. Another writer's binding is never put back.
Bindings merge(Bindings const& base, Bindings const& mine, Bindings const& theirs, Conflicts* conflicts = nullptr);

// Merges with what the file holds now, saves the result and returns it. The
// file is read once per try and replaced only while unchanged since that
// read (binding_detail::replaceUnchanged).
Bindings saveMerged(std::filesystem::path const& workspace, Bindings const& base, Bindings const& mine,
                    Conflicts* conflicts = nullptr);

namespace binding_detail {

// The section in effect after `line`, given the one in effect before it.
// Header names are trimmed and lower-cased.
std::string section(std::string const& line, std::string const& current);

// The slot named by the key of an entry line, or -1 for any other line.
int keyIndex(std::string const& line);

} // namespace binding_detail

} // namespace launcher
