#include "key_names.hpp"

#include "ui/translate.hpp"

#include <cstring>

namespace launcher {

namespace {

// Every key with a word in SDL 3's scancode names that a binding can hold,
// spelt as SDL spells it. The "key" context: "Left" alone also names a
// direction and a mouse button.
constexpr char const* wordKeys[] = {
    NC_("key", "Return"),       NC_("key", "Escape"),      NC_("key", "Backspace"),   NC_("key", "Tab"),
    NC_("key", "Space"),        NC_("key", "CapsLock"),    NC_("key", "PrintScreen"), NC_("key", "ScrollLock"),
    NC_("key", "Pause"),        NC_("key", "Insert"),      NC_("key", "Home"),        NC_("key", "PageUp"),
    NC_("key", "Delete"),       NC_("key", "End"),         NC_("key", "PageDown"),    NC_("key", "Right"),
    NC_("key", "Left"),         NC_("key", "Down"),        NC_("key", "Up"),          NC_("key", "Numlock"),
    NC_("key", "Keypad Enter"), NC_("key", "Application"), NC_("key", "Menu"),        NC_("key", "Left Ctrl"),
    NC_("key", "Left Shift"),   NC_("key", "Left Alt"),    NC_("key", "Left GUI"),    NC_("key", "Right Ctrl"),
    NC_("key", "Right Shift"),  NC_("key", "Right Alt"),   NC_("key", "Right GUI"),
};

} // namespace

std::string keyLabel(std::string const& name) {
    for (char const* key : wordKeys)
        if (name == key) return translateIn("key", key);
    // "Keypad 7", "Keypad +" and the like: the word translated, the key's own
    // sign kept.
    constexpr char const* keypad = "Keypad ";
    if (name.size() > std::strlen(keypad) && name.compare(0, std::strlen(keypad), keypad) == 0)
        return fillIn(C_("key", "Keypad %1$s"), {name.substr(std::strlen(keypad))});
    return name;
}

} // namespace launcher
