#pragma once
// Binding keys from the Controls page: which keys may not be bound, how a key
// that another action holds moves over, and the small capture state that
// lives between the click on a key button and the key press. Key names are
// plain text here; the frame loop turns SDL events into KeyPress values.
#include "keyboard.hpp"

#include "ui/translate.hpp"

#include <cstddef>
#include <string>

namespace launcher {

// Keys the game handles itself whatever the bindings say; Escape, for one,
// releases the captured mouse. Compared with keyboard_detail::same.
inline constexpr char const* duskmere_reserved_keys[8] = {
    "Escape", "Keypad +", "Keypad -", "F6", "F7", "F8", "F9", "F10",
};

// Reserved by name, or holding the ',' that separates two keys in keybinds.ini.
bool reservedKey(std::string const& name);

// Binds `name` to the action's column (0 primary, 1 second key), taking it
// from wherever else it is bound. Returns what the user should be told, or an
// empty string. `name` must not be empty.
std::string assignKey(Keyboard& keyboard, std::size_t action, int column, std::string const& name);

// Empties the column; clearing the primary moves the second key up.
void clearKey(Keyboard& keyboard, std::size_t action, int column);

// One key-down event as the frame loop sees it.
struct KeyPress {
    std::string name;    // SDL_GetScancodeName of the scancode; empty when the key has none
    bool repeat = false; // the event is a key repeat
    bool escape = false; // the scancode is SDL_SCANCODE_ESCAPE
};

// The capture state owned by the frame loop for the whole run. Each event of
// the Controls page and of the frame loop maps to one member function; the
// ones that can change the keyboard set `dirty` exactly when the unsaved
// changes flag must be raised. The event loop only forwards key-downs:
//
//   if (event.type == SDL_EVENT_KEY_DOWN &&
//       capture.keyDown(keyboard, {SDL_GetScancodeName(event.key.scancode), event.key.repeat,
//                                  event.key.scancode == SDL_SCANCODE_ESCAPE}, dirty))
//       continue; // withheld from the user interface
class KeyCapture {
public:
    static constexpr char const* noNameNotice = N_("That key has no name and cannot be bound.");

    // Action 0-17 whose key button waits for a key, or -1 when idle.
    int captureAction = -1;
    // Column of that button; meaningful only while armed.
    int captureColumn = 0;
    // Shown under the key table when not empty.
    std::string controlsNotice;

    bool armed() const { return captureAction != -1; }

    // Whether this button should read "Press a key...".
    bool waiting(std::size_t action, int column) const;

    // Left click on a key button: arms the capture there, also when another
    // button (or this one) was already waiting.
    void click(std::size_t action, int column);

    // Right click on a key button: clears that key and ends any capture.
    void rightClick(Keyboard& keyboard, std::size_t action, int column, bool& dirty);

    // A key-down event. Returns true when the event belongs to the capture and
    // must be withheld from the user interface, which is the case for every
    // key-down while armed. Repeats are swallowed without ending the capture.
    bool keyDown(Keyboard& keyboard, KeyPress const& press, bool& dirty);

    // "Restore default keys".
    void restoreDefaults(Keyboard& keyboard, bool& dirty);

    // Ends a capture without binding anything (a gamepad's B button).
    void cancel() { captureAction = -1; }

    // Called every frame that shows a page other than Controls.
    void otherPageShown();
};

} // namespace launcher
