#pragma once
// What a pad's buttons are called on the pad in the player's hands. SDL
// reports buttons by position (south, east, ...); the player reads what is
// printed on them, and that differs by maker: the south button is A on an
// Xbox pad, Cross on a PlayStation pad and B on a Nintendo pad, whose A sits
// east. Telling a Nintendo player "A  Select" while the south button selects
// sends them to the wrong button, so the confirming button itself moves with
// the print: confirm is the button printed A (Cross), back the one printed
// B (Circle), wherever they sit.
//
// No ImGui here: the tables are checked alone, and the frame asks them for
// every hint and button name it draws.
#include <SDL3/SDL_gamepad.h>

#include <string>
#include <string_view>

namespace launcher {

enum class PadFamily { Xbox, PlayStation, Nintendo };

struct PadLayout {
    SDL_GamepadType type = SDL_GAMEPAD_TYPE_STANDARD;
    PadFamily family = PadFamily::Xbox;
    // The button printed A (Cross) is the east one, as on Nintendo pads.
    bool confirmOnEast = false;

    SDL_GamepadButton confirm() const { return confirmOnEast ? SDL_GAMEPAD_BUTTON_EAST : SDL_GAMEPAD_BUTTON_SOUTH; }
    SDL_GamepadButton back() const { return confirmOnEast ? SDL_GAMEPAD_BUTTON_SOUTH : SDL_GAMEPAD_BUTTON_EAST; }

    bool operator==(PadLayout const&) const = default;
};

// The layout of a pad of this type; unknown and generic pads (a Steam
// controller, say) print A/B/X/Y as Xbox pads do.
PadLayout padLayout(SDL_GamepadType type);

// The short name printed on, or used for, a button: "A", "Cross", "LB",
// "L1", "ZL", "Options", "+".
std::string padButtonName(PadLayout const& pad, SDL_GamepadButton button);

// A binding source as the game's input.ini names it ("dpup",
// "lefttrigger", "leftx-") in words for the pad in use ("D-pad up", "L2",
// "Left stick left"). A name this table does not know comes back as it is:
// the game may accept more than the launcher offers.
std::string bindingSourceName(PadLayout const& pad, std::string_view source);

// What the pad can do at this moment, for the hints line.
struct PadMoment {
    bool typing = false;       // a text field takes typing
    bool popup = false;        // a modal, or a combo's list, is open
    bool adjustable = false;   // the focused control is a slider
    bool playEnabled = false;  // "Play game" is enabled, so Start plays
    bool saveEnabled = false;  // "Save settings" is enabled, so Y saves
    bool inNavigation = false; // the focus is on the page list, where back leads nowhere
};

// The hints line, naming the buttons of `pad`.
std::string padHintsText(PadLayout const& pad, PadMoment const& moment);

// The launcher's file browser's hints line, naming the buttons of `pad`.
std::string browserHintsText(PadLayout const& pad);

} // namespace launcher
