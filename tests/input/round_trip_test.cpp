// Whatever a hand-edited file holds, what a save writes must read back as the
// store that was saved, and a refused save must leave the file alone. The
// files are built from the pieces that steer the two parsers (headers of every
// kind, comment marks, '=', ',', carriage returns, missing final line feeds).
#include "input/bindings.hpp"
#include "input/key_assignment.hpp"
#include "input/keyboard.hpp"

#include "workspace.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

using namespace launcher;
using input_test::Workspace;

namespace {

// Taking the array by reference lets N be deduced from it. uniform_int_distribution includes both
// of its bounds, hence N - 1: with 40 pieces the index runs from 0 to 39.
template <std::size_t N>
std::string pick(std::mt19937& rng, char const* const (&pieces)[N]) {
    return pieces[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

// Joins 0 to 30 pieces with nothing put between them, so whole lines and fragments run together:
// "up", " = " and "a" in a row make the line "up = a", while "[" before "start" makes a header
// that is never closed. A count of 0 gives an empty file.
std::string randomFile(std::mt19937& rng, char const* const (&pieces)[40]) {
    std::string text;
    auto const count = std::uniform_int_distribution<int>(0, 30)(rng);
    for (int i = 0; i < count; ++i) text += pick(rng, pieces);
    return text;
}

// The number of strings must match the 40 in randomFile's parameter. With fewer, the rest of the
// array would be null pointers, from which pick cannot build a string. A piece listed twice, such
// as the bare line feed, is drawn more often.
char const* const inputPieces[40] = {
    "[mapping]\n",
    "[ MAPPING ]\r\n",
    "[Mapping] ; c\n",
    "[other]\n",
    "[]\n",
    "[mapping\n",
    "\n",
    "\r\n",
    "  \n",
    "up",
    "Up ",
    "select",
    "cross",
    "r2",
    "unknown",
    " = ",
    "=",
    "dpup",
    "a",
    "leftx-",
    "; note",
    "# note",
    "\n",
    "\r\n",
    "\t",
    " ",
    "up = b\n",
    "select=back ; x\n",
    "CROSS = y # z\r\n",
    "[dev]\nup = x\n",
    "==",
    "[",
    "]",
    "L1 = \n",
    ";",
    "#",
    "[mapping]\nr2 = a",
    "\n[mapping]\n",
    "start",
    "\n",
};

char const* const keyboardPieces[40] = {
    "[player1]\n",
    "[Player1] x\r\n",
    "[duskmere]\n",
    "[DUSKMERE]\r\n",
    "[other]\n",
    "[player1\n",
    "\n",
    "\r\n",
    "up",
    "TRIANGLE",
    "strafe_left",
    "mouse_left",
    "mouse_right",
    " = ",
    "=",
    "W",
    "Up",
    "None",
    "none, X",
    ",",
    ", ",
    "; c\n",
    "# c\n",
    "\t",
    " ",
    "up = W, Up\n",
    "mouse_left = Cross\n",
    "circle = C ; x\n",
    "select=Tab\r\n",
    "[",
    "]",
    "Keypad +",
    "r1 = None\n",
    "  ",
    "strafe_right = D\n",
    "l2 = E\n",
    "mouse_right = jump\n",
    "\n",
    "start",
    "\r\n",
};

} // namespace

TEST(RoundTrip, ControllerBindingsReadBackAsSaved) {
    // The seed is fixed, so a failing round comes back in the next run of the same build.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 200; ++round) {
        Workspace ws;
        auto const original = randomFile(rng, inputPieces);
        ws.put("input.ini", original);
        auto bindings = loadBindings(ws.path);
        // With 0 edits the store is saved just as it was loaded, which tests what the hand-edited
        // text can produce by itself.
        for (int edits = std::uniform_int_distribution<int>(0, 4)(rng); edits > 0; --edits) {
            auto const slot = std::uniform_int_distribution<std::size_t>(0, 15)(rng);
            auto const source = std::uniform_int_distribution<std::size_t>(0, bindingSources.size() - 1)(rng);
            bindings.buttons[slot] = bindingSources[source];
        }
        // A line break or a comment mark inside a value would cut it short on the way back in. The
        // test works this out from the store alone, so it knows which outcome to demand before it
        // calls saveBindings.
        bool const writable = std::none_of(bindings.buttons.begin(), bindings.buttons.end(),
                                           [](std::string const& v) { return v.find_first_of("\r\n;#") != v.npos; });
        if (!writable) {
            EXPECT_THROW(saveBindings(ws.path, bindings), std::invalid_argument);
            EXPECT_EQ(ws.read("input.ini"), original);
            continue;
        }
        saveBindings(ws.path, bindings);
        ASSERT_EQ(loadBindings(ws.path), bindings) << "file was:\n" << original << "\nsaved:\n" << ws.read("input.ini");
    }
}

TEST(RoundTrip, KeyboardReadsBackAsSaved) {
    char const* const names[] = {"W", "Up", "[", ";", "#", "=", "]", "Keypad =", "Right Shift", "F5", "Tab"};
    std::mt19937 rng(1213);
    for (int round = 0; round < 200; ++round) {
        Workspace ws;
        auto const original = randomFile(rng, keyboardPieces);
        ws.put("keybinds.ini", original);
        auto keyboard = loadKeyboard(ws.path);
        for (int edits = std::uniform_int_distribution<int>(0, 4)(rng); edits > 0; --edits) {
            auto const action = std::uniform_int_distribution<std::size_t>(0, 17)(rng);
            auto const column = std::uniform_int_distribution<int>(0, 1)(rng);
            // One edit in four clears a key. The result of assignKey is ignored, because the store
            // it leaves behind has to survive the save whichever way the assignment went.
            if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
                clearKey(keyboard, action, column);
            else
                (void)assignKey(keyboard, action, column, pick(rng, names));
        }
        bool writable = true;
        // The comma parts the primary key from the secondary one, so a name cannot contain it.
        // Unlike in the controller test, ';' and '#' do not make the store unwritable: they are
        // among the key names above and must read back.
        for (auto const& pair : keyboard.keys)
            for (auto const* name : {&pair.primary, &pair.secondary})
                if (name->find_first_of(",\r\n") != std::string::npos) writable = false;
        if (!writable) {
            EXPECT_THROW(saveKeyboard(ws.path, keyboard), std::invalid_argument);
            EXPECT_EQ(ws.read("keybinds.ini"), original);
            continue;
        }
        saveKeyboard(ws.path, keyboard);
        ASSERT_EQ(loadKeyboard(ws.path), keyboard) << "file was:\n"
                                                   << original << "\nsaved:\n"
                                                   << ws.read("keybinds.ini");
    }
}
