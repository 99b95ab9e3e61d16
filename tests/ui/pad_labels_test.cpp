/*
 * Checks the words the launcher shows for gamepad buttons: which face button confirms, the hint
 * line for each situation, and the display names of stored binding sources. Each test walks a
 * table of cases, turns an SDL gamepad type into a layout with padLayout and compares the text
 * built from that layout with the exact string expected. The pad is given by its type alone, so no
 * controller has to be connected.
 */
#include "ui/pad_labels.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using launcher::padLayout;
using launcher::PadMoment;

// Position and printed name are checked apart. On the Nintendo types confirm sits east and still
// reads "A", so a layout that moved the button without renaming it, or the reverse, fails here.
TEST(PadLabels, ConfirmIsThePrintedAWhereverItSits) {
    struct Case {
        SDL_GamepadType type;
        char const* confirm;
        char const* back;
        bool confirmOnEast;
    };
    // Unknown and standard pads are expected to use the Xbox letters.
    Case const cases[] = {
        {SDL_GAMEPAD_TYPE_XBOXONE, "A", "B", false},
        {SDL_GAMEPAD_TYPE_XBOX360, "A", "B", false},
        {SDL_GAMEPAD_TYPE_STANDARD, "A", "B", false},
        {SDL_GAMEPAD_TYPE_UNKNOWN, "A", "B", false},
        {SDL_GAMEPAD_TYPE_PS3, "Cross", "Circle", false},
        {SDL_GAMEPAD_TYPE_PS5, "Cross", "Circle", false},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, "A", "B", true},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, "A", "B", true},
    };
    for (Case const& c : cases) {
        // SDL returns null for a type it has no string for; the trace then reads "unknown".
        SCOPED_TRACE(SDL_GetGamepadStringForType(c.type) ? SDL_GetGamepadStringForType(c.type) : "unknown");
        launcher::PadLayout const pad = padLayout(c.type);
        EXPECT_EQ(pad.confirmOnEast, c.confirmOnEast);
        EXPECT_EQ(launcher::padButtonName(pad, pad.confirm()), c.confirm);
        EXPECT_EQ(launcher::padButtonName(pad, pad.back()), c.back);
    }
}

// Each moment sets just the flags it needs, so the rows show what a flag changes: typing leaves a
// single hint, a popup drops paging, an adjustable item puts Left / Right in place of the confirm
// button, and navigation drops Back.
TEST(PadLabels, HintsNameThePadInHandAndWhatItCanDoNow) {
    PadMoment playable;
    playable.playEnabled = true;
    PadMoment typing;
    typing.typing = true;
    PadMoment popup;
    popup.popup = true;
    PadMoment slider;
    slider.adjustable = true;
    PadMoment navigation;
    navigation.inNavigation = true;
    navigation.playEnabled = true;
    // Copied from playable, so both Save settings and Play game are expected, in that order.
    PadMoment unsaved = playable;
    unsaved.saveEnabled = true;
    struct Case {
        SDL_GamepadType type;
        PadMoment moment;
        char const* hints;
    };
    // The play button's name follows the exact type, not just the maker: Menu on an Xbox One pad,
    // Start on an Xbox 360 one.
    Case const cases[] = {
        {SDL_GAMEPAD_TYPE_XBOXONE, playable, "A  Select     B  Back     LB / RB  Page     Menu  Play game"},
        {SDL_GAMEPAD_TYPE_XBOX360, playable, "A  Select     B  Back     LB / RB  Page     Start  Play game"},
        {SDL_GAMEPAD_TYPE_PS5, playable, "Cross  Select     Circle  Back     L1 / R1  Page     Options  Play game"},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, playable, "A  Select     B  Back     L / R  Page     +  Play game"},
        // Play is hinted only while it would play.
        {SDL_GAMEPAD_TYPE_PS5, PadMoment{}, "Cross  Select     Circle  Back     L1 / R1  Page"},
        {SDL_GAMEPAD_TYPE_PS5, typing, "Circle  Done typing"},
        {SDL_GAMEPAD_TYPE_XBOXONE, popup, "A  Select     B  Close"},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, slider, "Left / Right  Adjust     B  Back     L / R  Page"},
        {SDL_GAMEPAD_TYPE_XBOXONE, navigation, "A  Select     LB / RB  Page     Menu  Play game"},
        // The top face button saves, by its printed name.
        {SDL_GAMEPAD_TYPE_PS5, unsaved,
         "Cross  Select     Circle  Back     L1 / R1  Page     Triangle  Save settings     Options  Play game"},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, unsaved,
         "A  Select     B  Back     L / R  Page     X  Save settings     +  Play game"},
    };
    for (Case const& c : cases) EXPECT_EQ(launcher::padHintsText(padLayout(c.type), c.moment), c.hints);
    // The file browser's own line names the same buttons.
    EXPECT_EQ(launcher::browserHintsText(padLayout(SDL_GAMEPAD_TYPE_PS5)),
              "Cross  Open / Choose     Circle  Up one folder     L1 / R1  Page");
    EXPECT_EQ(launcher::browserHintsText(padLayout(SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO)),
              "A  Open / Choose     B  Up one folder     L / R  Page");
}

// Sources are stored by position, so "x" reads X, Square or Y depending on the pad. A stick source
// ends in its direction, where minus is up and plus is down. Case counts: "dpup" gets a name,
// "DPUP" comes back as it is.
TEST(PadLabels, BindingSourcesInTheWordsOfThePadInUse) {
    struct Case {
        char const* source;
        char const* xbox;
        char const* playStation;
        char const* nintendo;
    };
    // "a" is the south button: B on a Nintendo pad.
    Case const cases[] = {
        {"a", "A", "Cross", "B"},
        {"b", "B", "Circle", "A"},
        {"x", "X", "Square", "Y"},
        {"y", "Y", "Triangle", "X"},
        {"back", "View", "Create", "-"},
        {"start", "Menu", "Options", "+"},
        {"leftshoulder", "LB", "L1", "L"},
        {"lefttrigger", "Left trigger", "L2", "ZL"},
        {"righttrigger", "Right trigger", "R2", "ZR"},
        {"rightstick", "Right stick press", "R3", "Right stick press"},
        {"dpup", "D-pad up", "D-pad up", "D-pad up"},
        {"lefty-", "Left stick up", "Left stick up", "Left stick up"},
        {"righty+", "Right stick down", "Right stick down", "Right stick down"},
        // What the game accepts beyond the launcher's list stays readable as stored.
        {"misc1", "misc1", "misc1", "misc1"},
        {"DPUP", "DPUP", "DPUP", "DPUP"},
        {"", "", "", ""},
    };
    // The three checks share one row, and the trace tells which source failed.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(launcher::bindingSourceName(padLayout(SDL_GAMEPAD_TYPE_XBOXONE), c.source), c.xbox);
        EXPECT_EQ(launcher::bindingSourceName(padLayout(SDL_GAMEPAD_TYPE_PS5), c.source), c.playStation);
        EXPECT_EQ(launcher::bindingSourceName(padLayout(SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO), c.source), c.nintendo);
    }
}

} // namespace
