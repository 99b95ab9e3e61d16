/*
 * Checks how a key is given to an action and taken away, first on a bare Keyboard, then through
 * the capture that turns clicks and key presses into such changes. The tests are tables: a row
 * holds an operation or a list of events, and an edit of the default keyboard states the expected
 * outcome. Comparing whole keyboards also catches a change to an action the row does not mention.
 * In the capture table a click arms a place and a later key press fills it, so the order of events
 * within a row matters.
 */
#include "input/key_assignment.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <variant>
#include <vector>

using namespace launcher;

namespace {

// Positions in Keyboard::keys. The cases below depend on these defaults: up is W and Up, down is S
// and Down, selectButton is Tab and Right Shift, and r1 has no key.
constexpr std::size_t up = 0, down = 1, left = 2, cross = 4, circle = 5, r1 = 9, selectButton = 15, strafeLeft = 16;

// Builds the expected keyboard from fresh defaults, so an edit lists just the pairs that differ.
Keyboard changed(std::function<void(Keyboard&)> const& edit) {
    auto k = defaultKeyboard();
    edit(k);
    return k;
}

// Serves as the edit for rows where the keyboard must still equal the defaults.
void unchanged(Keyboard&) {}

} // namespace

// Names compare whole and without case: "Escape " with its trailing space and the bare "Keypad"
// are free. A comma anywhere reserves a name, because the saved file separates an action's two
// keys with one. The empty name is not reserved; the capture turns it away with a notice of its
// own.
TEST(KeyAssignment, ReservedKeys) {
    for (std::string name :
         {"Escape", "escape", "KEYPAD +", "keypad -", "F6", "f7", "F8", "F9", "f10", ",", "Keypad ,", "a,b"})
        EXPECT_TRUE(reservedKey(name)) << name;
    for (std::string name : {"F1", "F11", "F5", "Keypad *", "Keypad", "Escape ", "W", ""})
        EXPECT_FALSE(reservedKey(name)) << name;
}

// A key belongs to one place at a time. Taking it from another action hands that action the key it
// displaced, in the column the taken key came from; with nothing displaced, the giver's place
// empties and a remaining second key moves up.
TEST(KeyAssignment, AssignFromTheDefaults) {
    struct Case {
        char const* name;
        std::size_t action;
        int column;
        std::string key;
        std::string notice;
        std::function<void(Keyboard&)> expect;
    };
    // The action label in a notice is the giver's, and the key name keeps the spelling passed in,
    // as "w" shows. A move within one action gives an empty notice.
    Case const cases[] = {
        {"taken primary swaps with the old key", down, 0, "W", "W moved from Move forward, which now uses S.",
         [](Keyboard& k) {
             k.keys[up] = {"S", "Up"};
             k.keys[down] = {"W", "Down"};
         }},
        {"names compare without case", down, 0, "w", "w moved from Move forward, which now uses S.",
         [](Keyboard& k) {
             k.keys[up] = {"S", "Up"};
             k.keys[down] = {"w", "Down"};
         }},
        {"taken second key swaps into the second column", strafeLeft, 0, "Up",
         "Up moved from Move forward, which now uses A.",
         [](Keyboard& k) {
             // Up came from the second column, so the displaced A lands there and W stays primary.
             k.keys[up] = {"W", "A"};
             k.keys[strafeLeft] = {"Up", ""};
         }},
        {"second columns swap", up, 1, "Down", "Down moved from Move back, which now uses Up.",
         [](Keyboard& k) {
             k.keys[up] = {"W", "Down"};
             k.keys[down] = {"S", "Up"};
         }},
        {"taken from an empty place: the giver's second key moves up", r1, 0, "Tab",
         "Tab moved from Main menu (Select), which is now unbound.",
         [](Keyboard& k) {
             // r1 had no key to hand back, so Tab leaves a gap in Select's pair and Right Shift
             // closes it.
             k.keys[r1] = {"Tab", ""};
             k.keys[selectButton] = {"Right Shift", ""};
         }},
        {"taken from a lone primary", r1, 0, "C", "C moved from Inventory / back (Circle), which is now unbound.",
         [](Keyboard& k) {
             k.keys[r1] = {"C", ""};
             k.keys[circle] = {};
         }},
        {"own primary into the second column ends as the only key", up, 1, "W", "",
         [](Keyboard& k) {
             // Up is overwritten, not swapped: W goes into the second column, leaves the first,
             // and then moves up as the lone key.
             k.keys[up] = {"W", ""};
         }},
        {"own second key into the primary", cross, 0, "X", "",
         [](Keyboard& k) {
             k.keys[cross] = {"X", ""};
         }},
        {"same place keeps everything", up, 0, "W", "", unchanged},
        {"free key into an empty second column", left, 1, "J", "",
         [](Keyboard& k) {
             k.keys[left] = {"Left", "J"};
         }},
        {"second column of an action without a primary moves up", r1, 1, "J", "",
         [](Keyboard& k) {
             // J was meant for column 1, but without a primary it ends in column 0.
             k.keys[r1] = {"J", ""};
         }},
        {"free key replaces the old one", selectButton, 0, "Backspace", "",
         [](Keyboard& k) { k.keys[selectButton].primary = "Backspace"; }},
        {"reserved", up, 0, "Escape", "Escape is reserved and cannot be bound.", unchanged},
        {"reserved in another case", r1, 1, "keypad +", "keypad + is reserved and cannot be bound.", unchanged},
        {"reserved function key", selectButton, 0, "f9", "f9 is reserved and cannot be bound.", unchanged},
        {"comma", up, 0, "Keypad ,", "Keypad , is reserved and cannot be bound.", unchanged},
    };
    for (auto const& c : cases) {
        auto k = defaultKeyboard();
        EXPECT_EQ(assignKey(k, c.action, c.column, c.key), c.notice) << c.name;
        EXPECT_EQ(k, changed(c.expect)) << c.name;
        EXPECT_EQ(k.mouse, defaultKeyboard().mouse) << c.name;
    }
}

// Clearing a primary promotes the second key, as up goes from W and Up to Up alone. Clearing a
// place that is already empty changes nothing, as for circle's second column and r1.
TEST(KeyAssignment, ClearKey) {
    struct Case {
        std::size_t action;
        int column;
        KeyPair after;
    };
    Case const cases[] = {
        {up, 0, {"Up", ""}}, {up, 1, {"W", ""}}, {circle, 0, {}}, {circle, 1, {"C", ""}}, {r1, 0, {}},
    };
    for (auto const& c : cases) {
        auto k = defaultKeyboard();
        clearKey(k, c.action, c.column);
        auto expected = defaultKeyboard();
        expected.keys[c.action] = c.after;
        EXPECT_EQ(k, expected) << c.action << "/" << c.column;
    }
}

namespace {

struct Click {
    std::size_t action;
    int column;
};
struct RightClick {
    std::size_t action;
    int column;
};
// A key press together with the answer expected from keyDown: withheld is true when the capture
// keeps the press to itself, false when it passes on.
struct Key {
    KeyPress press;
    bool withheld = true;
};
// Restore and OtherPage carry no data; their types alone tell the loop which call to make.
struct Restore {};
struct OtherPage {};
using Event = std::variant<Click, RightClick, Key, Restore, OtherPage>;

// The two flags after the name are repeat and escape, in that order.
Key key(std::string name) { return {{std::move(name), false, false}}; }
Key repeat(std::string name) { return {{std::move(name), true, false}}; }
Key escape() { return {{"Escape", false, true}}; }
Key passed(std::string name) { return {{std::move(name), false, false}, false}; }

} // namespace

// Replays each row on a new capture and a default keyboard, then checks the state left behind.
// Dirty starts false, so a true value comes from the row's own events.
TEST(KeyCapture, EventSequences) {
    struct Case {
        char const* name;
        std::string noticeBefore;
        std::vector<Event> events;
        int action; // -1 idle
        int column; // checked while armed
        std::string notice;
        bool dirty;
        std::function<void(Keyboard&)> expect;
    };
    // Dirty does not simply mirror a changed keyboard: a reserved key sets it although nothing is
    // bound, while a nameless key leaves it false. Both end the capture.
    Case const cases[] = {
        {"click arms and empties the notice", "old", {Click{up, 1}}, 0, 1, "", false, unchanged},
        {"click elsewhere moves the capture", "", {Click{up, 0}, Click{selectButton, 1}}, 15, 1, "", false, unchanged},
        {"click on the same button arms again", "", {Click{left, 1}, Click{left, 1}}, 2, 1, "", false, unchanged},
        {"key binds and ends",
         "",
         {Click{r1, 0}, key("P")},
         -1,
         0,
         "",
         true,
         [](Keyboard& k) {
             k.keys[r1] = {"P", ""};
         }},
        {"conflict leaves its notice",
         "",
         {Click{down, 0}, key("W")},
         -1,
         0,
         "W moved from Move forward, which now uses S.",
         true,
         [](Keyboard& k) {
             k.keys[up] = {"S", "Up"};
             k.keys[down] = {"W", "Down"};
         }},
        {"navigation keys bind like any other",
         "",
         {Click{left, 1}, key("Tab")},
         -1,
         0,
         "Tab moved from Main menu (Select), which is now unbound.",
         true,
         [](Keyboard& k) {
             k.keys[left] = {"Left", "Tab"};
             k.keys[selectButton] = {"Right Shift", ""};
         }},
        {"repeat neither binds nor ends", "", {Click{r1, 0}, repeat("P")}, 9, 0, "", false, unchanged},
        {"fresh press after repeats binds",
         "",
         {Click{r1, 0}, repeat("P"), repeat("P"), key("P")},
         -1,
         0,
         "",
         true,
         [](Keyboard& k) {
             // The two repeats are withheld yet leave the capture armed, so the fresh press still
             // finds it waiting.
             k.keys[r1] = {"P", ""};
         }},
        {"escape cancels", "", {Click{up, 0}, escape()}, -1, 0, "", false, unchanged},
        {"repeated escape is only a repeat",
         "",
         {Click{up, 0}, Key{{"Escape", true, true}}},
         0,
         0,
         "",
         false,
         unchanged},
        {"key without a name",
         "",
         {Click{up, 0}, key("")},
         -1,
         0,
         "That key has no name and cannot be bound.",
         false,
         unchanged},
        {"reserved key ends the capture and still marks dirty",
         "",
         {Click{up, 0}, key("F6")},
         -1,
         0,
         "F6 is reserved and cannot be bound.",
         true,
         unchanged},
        {"right click clears, ends and keeps the notice",
         "kept",
         {RightClick{up, 0}},
         -1,
         0,
         "kept",
         true,
         [](Keyboard& k) {
             k.keys[up] = {"Up", ""};
         }},
        {"right click during a capture",
         "",
         {Click{cross, 0}, RightClick{up, 1}},
         -1,
         0,
         "",
         true,
         [](Keyboard& k) {
             // The right click clears the place it hit, not the one that was armed, and ends the
             // capture as well.
             k.keys[up] = {"W", ""};
         }},
        {"restore ends, empties the notice and resets",
         "",
         {Click{r1, 0}, key("Tab"), Click{up, 0}, Restore{}},
         -1,
         0,
         "",
         true,
         unchanged},
        {"another page ends it", "", {Click{up, 0}, OtherPage{}, passed("P")}, -1, 0, "", false, unchanged},
        {"keys pass while idle", "old", {passed("P"), passed("Escape")}, -1, 0, "old", false, unchanged},
        {"notice of the last bind survives until the next click",
         "",
         {Click{down, 0}, key("W"), passed("Q")},
         -1,
         0,
         "W moved from Move forward, which now uses S.",
         true,
         [](Keyboard& k) {
             k.keys[up] = {"S", "Up"};
             k.keys[down] = {"W", "Down"};
         }},
    };
    for (auto const& c : cases) {
        KeyCapture capture;
        capture.controlsNotice = c.noticeBefore;
        auto keyboard = defaultKeyboard();
        bool dirty = false;
        for (auto const& event : c.events) {
            // A variant holds one alternative, so exactly one of these five checks acts on an
            // event.
            if (auto const* e = std::get_if<Click>(&event)) capture.click(e->action, e->column);
            if (auto const* e = std::get_if<RightClick>(&event))
                capture.rightClick(keyboard, e->action, e->column, dirty);
            if (auto const* e = std::get_if<Key>(&event)) {
                // Checked at the moment of the press, since whether a key is withheld depends on
                // the events before it.
                EXPECT_EQ(capture.keyDown(keyboard, e->press, dirty), e->withheld) << c.name << ": " << e->press.name;
            }
            if (std::holds_alternative<Restore>(event)) capture.restoreDefaults(keyboard, dirty);
            if (std::holds_alternative<OtherPage>(event)) capture.otherPageShown();
        }
        EXPECT_EQ(capture.captureAction, c.action) << c.name;
        EXPECT_EQ(capture.armed(), c.action != -1) << c.name;
        // While idle the action is -1, which must not be cast to an index, and the column has no
        // promised value.
        if (c.action != -1) {
            EXPECT_EQ(capture.captureColumn, c.column) << c.name;
            EXPECT_TRUE(capture.waiting(static_cast<std::size_t>(c.action), c.column)) << c.name;
            // With columns 0 and 1, 1 - column is the neighbour, which must not appear to wait
            // too.
            EXPECT_FALSE(capture.waiting(static_cast<std::size_t>(c.action), 1 - c.column)) << c.name;
        }
        EXPECT_EQ(capture.controlsNotice, c.notice) << c.name;
        EXPECT_EQ(dirty, c.dirty) << c.name;
        EXPECT_EQ(keyboard, changed(c.expect)) << c.name;
    }
}

TEST(KeyCapture, NoButtonWaitsWhenIdle) {
    KeyCapture capture;
    // Arming first makes the test cover a capture that has ended, not merely one that never began.
    capture.click(up, 0);
    capture.otherPageShown();
    for (std::size_t action = 0; action < 18; ++action)
        for (int column = 0; column < 2; ++column) EXPECT_FALSE(capture.waiting(action, column));
}
