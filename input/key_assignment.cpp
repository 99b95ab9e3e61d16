/*
 * Moves keys between the slots of a Keyboard and runs the wait between a click on a slot and the
 * key that fills it. A click stores action and column; the next fresh key-down hands them to
 * assignKey, which refuses the key or swaps it in, and whose sentence becomes the notice.
 */
#include "key_assignment.hpp"
#include "key_names.hpp"

namespace launcher {

namespace {

std::string& place(Keyboard& keyboard, std::size_t action, int column) {
    auto& pair = keyboard.keys[action];
    return column == 0 ? pair.primary : pair.secondary;
}

} // namespace

bool reservedKey(std::string const& name) {
    if (name.find(',') != std::string::npos) return true;
    for (auto const* reserved : duskmere_reserved_keys)
        if (keyboard_detail::same(name, reserved)) return true;
    return false;
}

// A moved-from string has no guaranteed content, so the second key is cleared explicitly after
// moving up: "W" and "Up" become "Up" and nothing.
void clearKey(Keyboard& keyboard, std::size_t action, int column) {
    auto& pair = keyboard.keys[action];
    if (column == 0) pair.primary = std::move(pair.secondary);
    pair.secondary.clear();
}

std::string assignKey(Keyboard& keyboard, std::size_t action, int column, std::string const& name) {
    // Whole sentences for the translators, who may need the names elsewhere.
    if (reservedKey(name)) return fillIn(_("%1$s is reserved and cannot be bound."), {keyLabel(name)});

    std::string const old = place(keyboard, action, column);
    std::string notice;
    for (std::size_t other = 0; other < keyboard.keys.size(); ++other) {
        for (int otherColumn = 0; otherColumn < 2; ++otherColumn) {
            if (other == action && otherColumn == column) continue;
            auto& key = place(keyboard, other, otherColumn);
            if (!keyboard_detail::same(key, name)) continue;
            if (other == action) {
                // The action simply had the key in its other column: no one
                // else loses anything, so there is nothing to report.
                key.clear();
                continue;
            }
            // The slot that loses the key takes the old one in exchange: with W on one action and
            // S on another, binding W to the second leaves S on the first.
            key = old;
            notice = old.empty() ? fillIn(_("%1$s moved from %2$s, which is now unbound."),
                                          {keyLabel(name), _(actionLabel(other))})
                                 : fillIn(_("%1$s moved from %2$s, which now uses %3$s."),
                                          {keyLabel(name), _(actionLabel(other)), keyLabel(old)});
        }
    }
    // Binding an action's own primary to its empty second column has cleared column 0 above; the
    // key lands here and the loop below moves it back to primary.
    place(keyboard, action, column) = name;

    // Keeps "no second key without a primary" after a swap or a clear above.
    for (std::size_t each = 0; each < keyboard.keys.size(); ++each)
        if (keyboard.keys[each].primary.empty()) clearKey(keyboard, each, 0);
    return notice;
}

bool KeyCapture::waiting(std::size_t action, int column) const {
    return armed() && static_cast<std::size_t>(captureAction) == action && captureColumn == column;
}

void KeyCapture::click(std::size_t action, int column) {
    captureAction = static_cast<int>(action);
    captureColumn = column;
    controlsNotice.clear();
}

void KeyCapture::rightClick(Keyboard& keyboard, std::size_t action, int column, bool& dirty) {
    clearKey(keyboard, action, column);
    captureAction = -1;
    dirty = true;
}

bool KeyCapture::keyDown(Keyboard& keyboard, KeyPress const& press, bool& dirty) {
    if (!armed()) return false;
    // A key held down since before the click keeps sending repeats; only a
    // fresh press binds.
    if (press.repeat) return true;
    // Tested before the name, so Escape cancels quietly instead of reaching assignKey and its
    // notice about reserved keys.
    if (press.escape) {
        captureAction = -1;
        return true;
    }
    if (press.name.empty()) {
        controlsNotice = _(noNameNotice);
    } else {
        controlsNotice = assignKey(keyboard, static_cast<std::size_t>(captureAction), captureColumn, press.name);
        dirty = true;
    }
    // Disarmed only now, because assignKey above still needs captureAction as its index.
    captureAction = -1;
    return true;
}

void KeyCapture::restoreDefaults(Keyboard& keyboard, bool& dirty) {
    keyboard = defaultKeyboard();
    captureAction = -1;
    controlsNotice.clear();
    dirty = true;
}

// Without this, a capture left armed would swallow and bind the next key pressed on another page.
void KeyCapture::otherPageShown() { captureAction = -1; }

} // namespace launcher
