/*
 * Checks how keybinds.ini becomes a Keyboard and how a Keyboard is written back. The first tests
 * take the helpers alone: splitting a value into two keys, comparing names, and replacing entries
 * in a section. The later ones go through loadKeyboard and saveKeyboard in a workspace, covering
 * migration of the former layout, files with foreign lines, and input that must be refused or
 * dropped. Expected keyboards start from either the current defaults or former(), depending on
 * whether the file's contents count as an untouched former layout.
 */
#include "input/keyboard.hpp"

#include "workspace.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace launcher;
using input_test::fixture;
using input_test::Workspace;

namespace {

// Positions 0 to 15 have a row in duskmere_button_rows; the two strafe actions come after them and
// have no former key there.
constexpr std::size_t up = 0, down = 1, cross = 4, circle = 5, triangle = 7, r1 = 9, selectButton = 15, strafeLeft = 16,
                      strafeRight = 17;

// The former layout: what loading starts from before the file's entries.
Keyboard former() {
    // Starting from the defaults keeps the strafe keys and mouse buttons, which the loop does not
    // touch. The sixteen other actions lose their second key: up becomes Up alone instead of W and
    // Up.
    Keyboard k = defaultKeyboard();
    for (std::size_t a = 0; a < 16; ++a) k.keys[a] = {duskmere_button_rows[a][4], ""};
    return k;
}

// Uses a new workspace per call, so no text can see a file left by an earlier one.
Keyboard loadText(std::string const& text) {
    Workspace ws;
    ws.put("keybinds.ini", text);
    return loadKeyboard(ws.path);
}

} // namespace

TEST(KeyboardDetail, ParseAndFormatValues) {
    struct Case {
        std::string value;
        KeyPair pair;
    };
    // The value splits at its first comma, so "a, b, c" gives "a" and "b, c". Both parts lose
    // surrounding blanks and a trailing carriage return, and "none" in any case means no key.
    // Names are not checked against a list and a semicolon starts no comment: "Nonesuch" and "C ;
    // note" load as they are.
    Case const cases[] = {
        {"W", {"W", ""}},
        {" W , Up ", {"W", "Up"}},
        {"None, Up", {"", "Up"}},
        {"none", {"", ""}},
        {"NONE,none", {"", ""}},
        {"", {"", ""}},
        {",", {"", ""}},
        {"a, b, c", {"a", "b, c"}},
        {"Right Shift\r", {"Right Shift", ""}},
        {"C ; note", {"C ; note", ""}},
        {"Nonesuch", {"Nonesuch", ""}},
    };
    for (auto const& c : cases) EXPECT_EQ(keyboard_detail::parse(c.value), c.pair) << c.value;

    struct Written {
        KeyPair pair;
        std::string text;
    };
    // "None" is written for a missing primary, to hold its place before a second key, but not for
    // a missing second key.
    Written const written[] = {
        {{"W", "Up"}, "W, Up"},
        {{"Tab", ""}, "Tab"},
        {{"", ""}, "None"},
        {{"", "Up"}, "None, Up"},
    };
    for (auto const& w : written) {
        EXPECT_EQ(keyboard_detail::format(w.pair), w.text);
        // Reading the text back must give the same pair, or a save would alter the bindings.
        EXPECT_EQ(keyboard_detail::parse(w.text), w.pair) << w.text;
    }
}

TEST(KeyboardDetail, NamesAndButtons) {
    EXPECT_TRUE(keyboard_detail::same("Right Shift", "right SHIFT"));
    EXPECT_FALSE(keyboard_detail::same("W", "W "));
    EXPECT_FALSE(keyboard_detail::same("\xC3\x89", "\xC3\xA9")); // ASCII only
    EXPECT_EQ(keyboard_detail::keyName("  Keypad +\t"), "Keypad +");
    // "None" becomes the empty string, which is how a Keyboard stores an unbound place.
    EXPECT_EQ(keyboard_detail::keyName(" nOnE "), "");
    EXPECT_TRUE(keyboard_detail::isButton("Triangle"));
    EXPECT_TRUE(keyboard_detail::isButton("select"));
    // A mouse button can stand for a control but not for a strafe action. The empty name is no
    // control either, so callers must allow an unbound mouse button separately.
    EXPECT_FALSE(keyboard_detail::isButton("strafe_left"));
    EXPECT_FALSE(keyboard_detail::isButton(""));
}

// Existing entries are replaced where they stand, and missing ones go after the last non-empty
// line of the last section with that name. A section that does not exist is added at the end,
// after a blank line unless the file is empty or already ends in one.
TEST(KeyboardDetail, SetSectionByExample) {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        char const* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    Entries const entries{{"a", "1"}, {"b", "2"}};
    // Matching is lenient: "[S] tail" and the unclosed "[s" both open section s, and "  A=old
    // junk" is the entry a, whose whole line gives way to "a = 1". In that row b is missing, so "b
    // = 2" goes below "; c" and above the blank line. A line holding a lone carriage return counts
    // as blank.
    Case const cases[] = {
        {"no lines", {}, {"[s]", "a = 1", "b = 2"}},
        {"last line blank", {"[t]", "\r"}, {"[t]", "\r", "[s]", "a = 1", "b = 2"}},
        {"last line not blank", {"[t]", "x"}, {"[t]", "x", "", "[s]", "a = 1", "b = 2"}},
        {"replaced whole, missing after the last non-empty line",
         {"[S] tail", "  A=old junk", "; c", "", "[t]"},
         {"[S] tail", "a = 1", "; c", "b = 2", "", "[t]"}},
        {"line without '=' moves the insertion point",
         {"[s]", "text", "", ""},
         {"[s]", "text", "a = 1", "b = 2", "", ""}},
        {"other sections untouched",
         {"a = 0", "[t]", "a = 0", "[s", "b=0"},
         {"a = 0", "[t]", "a = 0", "[s", "b = 2", "a = 1"}},
        {"last section of the name receives",
         {"[s]", "a = 0", "[t]", "[s]", "x = y"},
         {"[s]", "a = 1", "[t]", "[s]", "x = y", "b = 2"}},
    };
    for (auto const& c : cases) {
        // setSection edits the lines in place, so it gets a copy.
        auto lines = c.before;
        keyboard_detail::setSection(lines, "s", entries);
        EXPECT_EQ(lines, c.after) << c.name;
    }
}

TEST(Keyboard, DefaultsFollowTheTables) {
    auto const k = defaultKeyboard();
    EXPECT_EQ(k.keys[up], (KeyPair{"W", "Up"}));
    // r1 has no default key, which makes it the handy empty action in other tests.
    EXPECT_EQ(k.keys[r1], (KeyPair{}));
    EXPECT_EQ(k.keys[selectButton], (KeyPair{"Tab", "Right Shift"}));
    EXPECT_EQ(k.keys[strafeRight], (KeyPair{"D", ""}));
    EXPECT_EQ(k.mouse, (std::array<std::string, 2>{"triangle", "square"}));
    // The label is the text shown in notices; the key below it is the entry's name in the file.
    EXPECT_STREQ(actionLabel(triangle), "Attack (Triangle)");
    EXPECT_STREQ(actionKey(strafeLeft), "strafe_left");
}

// Loading yields the new defaults when the file has no section of ours and its player1 entries all
// equal the former keys. One differing entry, or a duskmere section even if empty, makes the
// former keys the base, with the file's entries laid over them.
TEST(Keyboard, MigrationOfTheFormerLayout) {
    struct Case {
        char const* name;
        std::string text;
        std::function<Keyboard()> expected;
    };
    Case const cases[] = {
        {"no file", "", defaultKeyboard},
        {"former layout in any case",
         "[player1]\nup = UP\ndown = down\nleft = Left\nright = Right\ncross = x\ncircle = s\nsquare = Z\n"
         "triangle = A\nl1 = Q\nr1 = W\nl2 = E\nr2 = R\nl3 = T\nr3 = Y\nstart = return\nselect = right shift\n",
         defaultKeyboard},
        {"partial former layout", "[PLAYER1]\ntriangle = a\n", defaultKeyboard},
        {"only other sections", "[player2]\nup = I\n", defaultKeyboard},
        {"former key with an added second key", "[player1]\nup = Up, W\n",
         [] {
             // The former key Up is still there, but the added W makes this a choice of the
             // player's, so the other actions keep their former keys.
             auto k = former();
             k.keys[up] = {"Up", "W"};
             return k;
         }},
        {"one control moved off the former layout", "[player1]\nup = I\n",
         [] {
             auto k = former();
             k.keys[up] = {"I", ""};
             return k;
         }},
        {"an empty own section stops the migration", "[player1]\n[duskmere]\n", former},
        {"own section with the former keys", "[duskmere]\nstrafe_left = Q\n[player1]\ntriangle = A\n",
         [] {
             // triangle = A is the former key, yet the duskmere section rules out migration; Q
             // then replaces the default strafe key.
             auto k = former();
             k.keys[strafeLeft] = {"Q", ""};
             return k;
         }},
    };
    for (auto const& c : cases) {
        // An empty text stands for no file: the temporary workspace gets nothing written to it and
        // lives until loadKeyboard has returned.
        auto const loaded = c.text.empty() ? loadKeyboard(Workspace().path) : loadText(c.text);
        EXPECT_EQ(loaded, c.expected()) << c.name;
    }
    // Names the keys outright, so this check does not rest on defaultKeyboard being right: S
    // becomes C and A becomes F.
    auto const migrated = loadText("[player1]\ncircle = S\ntriangle = A\n");
    EXPECT_EQ(migrated.keys[circle].primary, "C");
    EXPECT_EQ(migrated.keys[triangle].primary, "F");
}

TEST(Keyboard, MouseEntries) {
    struct Case {
        std::string value;
        std::string stored; // for the left button, which starts at "triangle"
    };
    // A control's name is stored in lower case, and "None" or an empty value unbinds the button.
    // Anything else, such as "Q" or "strafe_left", is ignored and leaves "triangle".
    Case const cases[] = {
        {"Triangle", "triangle"},    {"  CROSS ", "cross"}, {"None", ""},         {"", ""},
        {"strafe_left", "triangle"}, {"Q", "triangle"},     {"select", "select"},
    };
    for (auto const& c : cases) {
        auto const k = loadText("[duskmere]\nmouse_left = " + c.value + "\n");
        EXPECT_EQ(k.mouse[0], c.stored) << c.value;
        EXPECT_EQ(k.mouse[1], "square") << c.value;
    }
    // Mouse entries belong to our own section only.
    EXPECT_EQ(loadText("[duskmere]\n[player1]\nmouse_right = cross\n").mouse[1], "square");
}

TEST(Keyboard, LoadsAPlayersFile) {
    Workspace ws;
    ws.put("keybinds.ini", fixture("keybinds_mixed.ini"));
    // The former keys are the base here, so actions the file does not set have their former key
    // and no second one.
    auto expected = former();
    expected.keys[up] = {"W", "Up"};
    expected.keys[down] = {"S", "Down"};
    expected.keys[circle] = {"C ; note", ""}; // no comments after a value
    expected.keys[cross] = {"", "Up"};        // the later entry wins
    expected.keys[strafeLeft] = {};
    expected.mouse = {"triangle", "square"}; // "strafe_left" is no button
    EXPECT_EQ(loadKeyboard(ws.path), expected);
}

TEST(Keyboard, SaveRewritesOurEntriesAndKeepsEveryOtherLine) {
    Workspace ws;
    ws.put("keybinds.ini", fixture("keybinds_mixed.ini"));
    auto k = loadKeyboard(ws.path);
    // Replaces the note that had loaded as part of the key name, while the next line binds an
    // action the file had left unbound.
    k.keys[circle] = {"C", ""};
    k.keys[strafeLeft] = {"A", ""};
    saveKeyboard(ws.path, k);
    EXPECT_EQ(ws.read("keybinds.ini"), fixture("keybinds_mixed.saved.ini"));
    EXPECT_EQ(loadKeyboard(ws.path), k);
}

TEST(Keyboard, SavingDefaults) {
    Workspace ws;
    // There is no file yet, so this save has to create it.
    saveKeyboard(ws.path, defaultKeyboard());
    EXPECT_EQ(ws.read("keybinds.ini"), fixture("keybinds_defaults.ini"));
    EXPECT_EQ(loadKeyboard(ws.path), defaultKeyboard());

    // A former file is migrated on loading and gets our section on the next save.
    Workspace old;
    old.put("keybinds.ini", fixture("keybinds_former.ini"));
    auto const loaded = loadKeyboard(old.path);
    EXPECT_EQ(loaded, defaultKeyboard());
    // Writes the migrated keys, so the file now holds our section and later loads take its entries
    // instead of migrating again.
    saveKeyboard(old.path, loaded);
    EXPECT_EQ(old.read("keybinds.ini"), fixture("keybinds_former.saved.ini"));
}

TEST(Keyboard, SaveRefusesWhatCannotBeReadBackAndLeavesTheFile) {
    struct Case {
        char const* name;
        std::function<void(Keyboard&)> spoil;
        char const* message;
    };
    // A comma would split the name, a line feed would end the entry, and a trailing carriage
    // return would be trimmed, so none of them could be read back. Checks run in action order,
    // then over the mouse buttons from left to right, and the first failure gives the message.
    Case const cases[] = {
        {"comma", [](Keyboard& k) { k.keys[r1].primary = "Keypad ,"; }, "Invalid keyboard binding: Keypad ,"},
        {"carriage return", [](Keyboard& k) { k.keys[up].secondary = "Up\r"; }, "Invalid keyboard binding: Up\r"},
        {"line feed", [](Keyboard& k) { k.keys[strafeRight].primary = "D\nE"; }, "Invalid keyboard binding: D\nE"},
        {"first offender named",
         [](Keyboard& k) {
             // The spoiled values are set in reverse, so the message must follow the action order,
             // where up comes before down.
             k.keys[down].secondary = "b,2";
             k.keys[down].primary = "a,1";
             k.keys[up].secondary = "c,3";
         },
         "Invalid keyboard binding: c,3"},
        {"keys are checked before the mouse",
         [](Keyboard& k) {
             k.mouse[0] = "jump";
             k.keys[selectButton].secondary = ",";
         },
         "Invalid keyboard binding: ,"},
        {"mouse not a control", [](Keyboard& k) { k.mouse[1] = "strafe_left"; }, "Invalid mouse binding: strafe_left"},
        {"left mouse first",
         [](Keyboard& k) {
             k.mouse[1] = "b";
             k.mouse[0] = "a";
         },
         "Invalid mouse binding: a"},
    };
    for (auto const& c : cases) {
        Workspace ws;
        ws.put("keybinds.ini", fixture("keybinds_mixed.ini"));
        auto k = defaultKeyboard();
        c.spoil(k);
        try {
            saveKeyboard(ws.path, k);
            // Reached when the save did not throw. An exception of another type is not caught here
            // and fails the test through the framework.
            ADD_FAILURE() << c.name;
        } catch (std::invalid_argument const& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        // The refusal must come before any writing, so the file still equals the fixture byte for
        // byte.
        EXPECT_EQ(ws.read("keybinds.ini"), fixture("keybinds_mixed.ini")) << c.name;
    }
    // A capitalised control is still a control.
    Workspace ws;
    auto k = defaultKeyboard();
    k.mouse[0] = "Cross";
    EXPECT_NO_THROW(saveKeyboard(ws.path, k));
}

TEST(Keyboard, UnreadableFileFailsLoadAndSaveByItsName) {
    Workspace ws;
    // A directory under the file's name exists but cannot be read as a file, which must not be
    // mistaken for a missing one that loads as defaults.
    std::filesystem::create_directories(ws.file("keybinds.ini"));
    // The plus turns each lambda into a plain function pointer; without it the two would have
    // different types and could not share one braced list.
    for (auto const& attempt : {+[](Workspace const& w) { (void)loadKeyboard(w.path); },
                                +[](Workspace const& w) { saveKeyboard(w.path, defaultKeyboard()); }}) {
        try {
            attempt(ws);
            ADD_FAILURE() << "a directory read as keybinds.ini";
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "Cannot read keybinds.ini: it is not a regular file");
        }
    }
}

// The file can hold names the launcher never writes; a name no save could
// write back is dropped on loading, so saving keeps working.
TEST(Keyboard, NameNoSaveCouldWriteIsLeftUnboundOnLoading) {
    struct Case {
        char const* value;
        KeyPair pair;
    };
    // The split comes first: "W, Keypad ," yields "W" and "Keypad ,", and the comma left in the
    // second name drops that name alone. A carriage return inside a name does the same, so "A\rB,
    // Up" keeps Up in the second column.
    Case const cases[] = {
        {"W, Keypad ,", {"W", ""}},
        {"None, a,b", {"", ""}},
        {"A\rB, Up", {"", "Up"}},
        {"W, Up\rDown", {"W", ""}},
        {"Keypad 1, Keypad 2", {"Keypad 1", "Keypad 2"}},
    };
    for (auto const& c : cases) {
        Workspace ws;
        // Puts the value in both sections, so the player1 entries and our own are shown to drop
        // the same names.
        ws.put("keybinds.ini",
               std::string("[player1]\nup = ") + c.value + "\nr1 = F\n\n[duskmere]\nstrafe_right = " + c.value + "\n");
        Keyboard const k = loadKeyboard(ws.path);
        EXPECT_EQ(k.keys[up], c.pair) << c.value;
        EXPECT_EQ(k.keys[strafeRight], c.pair) << c.value;
        EXPECT_EQ(k.keys[r1], (KeyPair{"F", ""})) << "the other entries load as written";
        EXPECT_NO_THROW(saveKeyboard(ws.path, k)) << c.value;
        // The dropped name must not return: what was saved has to load as the reduced pair.
        EXPECT_EQ(loadKeyboard(ws.path), k) << c.value;
    }
}
