#include "pad_labels.hpp"

#include <array>
#include <utility>

namespace launcher {

namespace {

PadFamily familyOf(SDL_GamepadType type) {
    switch (type) {
    case SDL_GAMEPAD_TYPE_PS3:
    case SDL_GAMEPAD_TYPE_PS4:
    case SDL_GAMEPAD_TYPE_PS5:
        return PadFamily::PlayStation;
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
        return PadFamily::Nintendo;
    default:
        return PadFamily::Xbox;
    }
}

char const* labelName(SDL_GamepadButtonLabel label) {
    switch (label) {
    case SDL_GAMEPAD_BUTTON_LABEL_A:
        return "A";
    case SDL_GAMEPAD_BUTTON_LABEL_B:
        return "B";
    case SDL_GAMEPAD_BUTTON_LABEL_X:
        return "X";
    case SDL_GAMEPAD_BUTTON_LABEL_Y:
        return "Y";
    case SDL_GAMEPAD_BUTTON_LABEL_CROSS:
        return "Cross";
    case SDL_GAMEPAD_BUTTON_LABEL_CIRCLE:
        return "Circle";
    case SDL_GAMEPAD_BUTTON_LABEL_SQUARE:
        return "Square";
    case SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE:
        return "Triangle";
    default:
        return nullptr;
    }
}

// Per family: Xbox, PlayStation, Nintendo.
using Names = std::array<char const*, 3>;

std::size_t column(PadFamily family) { return static_cast<std::size_t>(family); }

// The select/menu pair differs within a family too: an Xbox 360 pad has
// Back and Start, later ones View and Menu; a PS3 pad Select and Start, a
// PS4 Share and Options, a PS5 Create and Options.
char const* backName(SDL_GamepadType type) {
    switch (type) {
    case SDL_GAMEPAD_TYPE_XBOXONE:
        return "View";
    case SDL_GAMEPAD_TYPE_PS3:
        return "Select";
    case SDL_GAMEPAD_TYPE_PS4:
        return "Share";
    case SDL_GAMEPAD_TYPE_PS5:
        return "Create";
    default:
        return familyOf(type) == PadFamily::Nintendo ? "-" : "Back";
    }
}

char const* startName(SDL_GamepadType type) {
    switch (type) {
    case SDL_GAMEPAD_TYPE_XBOXONE:
        return "Menu";
    case SDL_GAMEPAD_TYPE_PS4:
    case SDL_GAMEPAD_TYPE_PS5:
        return "Options";
    default:
        return familyOf(type) == PadFamily::Nintendo ? "+" : "Start";
    }
}

std::string faceName(PadLayout const& pad, SDL_GamepadButton button) {
    if (char const* name = labelName(SDL_GetGamepadButtonLabelForType(pad.type, button))) return name;
    // SDL knows no print for this type: the Xbox letters by position.
    return labelName(SDL_GetGamepadButtonLabelForType(SDL_GAMEPAD_TYPE_XBOXONE, button));
}

struct Source {
    char const* file;
    Names words;
};

// Sources whose words depend on the family only; the face buttons and the
// select/menu pair are named by the functions above.
constexpr std::array<Source, 18> sourceWords{{
    {"leftshoulder", {"LB", "L1", "L"}},
    {"rightshoulder", {"RB", "R1", "R"}},
    {"lefttrigger", {"Left trigger", "L2", "ZL"}},
    {"righttrigger", {"Right trigger", "R2", "ZR"}},
    {"leftstick", {"Left stick press", "L3", "Left stick press"}},
    {"rightstick", {"Right stick press", "R3", "Right stick press"}},
    {"dpup", {"D-pad up", "D-pad up", "D-pad up"}},
    {"dpdown", {"D-pad down", "D-pad down", "D-pad down"}},
    {"dpleft", {"D-pad left", "D-pad left", "D-pad left"}},
    {"dpright", {"D-pad right", "D-pad right", "D-pad right"}},
    // SDL's vertical axes grow downwards.
    {"leftx-", {"Left stick left", "Left stick left", "Left stick left"}},
    {"leftx+", {"Left stick right", "Left stick right", "Left stick right"}},
    {"lefty-", {"Left stick up", "Left stick up", "Left stick up"}},
    {"lefty+", {"Left stick down", "Left stick down", "Left stick down"}},
    {"rightx-", {"Right stick left", "Right stick left", "Right stick left"}},
    {"rightx+", {"Right stick right", "Right stick right", "Right stick right"}},
    {"righty-", {"Right stick up", "Right stick up", "Right stick up"}},
    {"righty+", {"Right stick down", "Right stick down", "Right stick down"}},
}};

// "a" to "y" in a mapping are positions, named after the Xbox print.
constexpr std::array<std::pair<char const*, SDL_GamepadButton>, 6> sourceButtons{{
    {"a", SDL_GAMEPAD_BUTTON_SOUTH},
    {"b", SDL_GAMEPAD_BUTTON_EAST},
    {"x", SDL_GAMEPAD_BUTTON_WEST},
    {"y", SDL_GAMEPAD_BUTTON_NORTH},
    {"back", SDL_GAMEPAD_BUTTON_BACK},
    {"start", SDL_GAMEPAD_BUTTON_START},
}};

} // namespace

PadLayout padLayout(SDL_GamepadType type) {
    PadLayout pad;
    pad.type = type;
    pad.family = familyOf(type);
    SDL_GamepadButtonLabel const east = SDL_GetGamepadButtonLabelForType(type, SDL_GAMEPAD_BUTTON_EAST);
    pad.confirmOnEast = east == SDL_GAMEPAD_BUTTON_LABEL_A || east == SDL_GAMEPAD_BUTTON_LABEL_CROSS;
    return pad;
}

std::string padButtonName(PadLayout const& pad, SDL_GamepadButton button) {
    std::size_t const f = column(pad.family);
    switch (button) {
    case SDL_GAMEPAD_BUTTON_SOUTH:
    case SDL_GAMEPAD_BUTTON_EAST:
    case SDL_GAMEPAD_BUTTON_WEST:
    case SDL_GAMEPAD_BUTTON_NORTH:
        return faceName(pad, button);
    case SDL_GAMEPAD_BUTTON_BACK:
        return backName(pad.type);
    case SDL_GAMEPAD_BUTTON_START:
        return startName(pad.type);
    case SDL_GAMEPAD_BUTTON_LEFT_SHOULDER:
        return sourceWords[0].words[f];
    case SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER:
        return sourceWords[1].words[f];
    case SDL_GAMEPAD_BUTTON_LEFT_STICK:
        return sourceWords[4].words[f];
    case SDL_GAMEPAD_BUTTON_RIGHT_STICK:
        return sourceWords[5].words[f];
    case SDL_GAMEPAD_BUTTON_DPAD_UP:
        return "D-pad up";
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN:
        return "D-pad down";
    case SDL_GAMEPAD_BUTTON_DPAD_LEFT:
        return "D-pad left";
    case SDL_GAMEPAD_BUTTON_DPAD_RIGHT:
        return "D-pad right";
    default:
        return SDL_GetGamepadStringForButton(button) != nullptr ? SDL_GetGamepadStringForButton(button) : "";
    }
}

std::string bindingSourceName(PadLayout const& pad, std::string_view source) {
    for (auto const& [file, button] : sourceButtons)
        if (source == file) return padButtonName(pad, button);
    for (Source const& s : sourceWords)
        if (source == s.file) return s.words[column(pad.family)];
    return std::string(source);
}

std::string padHintsText(PadLayout const& pad, PadMoment const& moment) {
    std::string const confirm = padButtonName(pad, pad.confirm());
    std::string const back = padButtonName(pad, pad.back());
    constexpr char const* gap = "     ";
    if (moment.typing) return back + "  Done typing";
    if (moment.popup) return confirm + "  Select" + gap + back + "  Close";
    std::string hints = moment.adjustable ? "Left / Right  Adjust" : confirm + "  Select";
    hints += gap;
    if (!moment.inNavigation) hints += back + "  Back" + gap;
    hints += padButtonName(pad, SDL_GAMEPAD_BUTTON_LEFT_SHOULDER) + " / " +
             padButtonName(pad, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER) + "  Page";
    if (moment.saveEnabled) hints += gap + padButtonName(pad, SDL_GAMEPAD_BUTTON_NORTH) + "  Save settings";
    if (moment.playEnabled) hints += gap + padButtonName(pad, SDL_GAMEPAD_BUTTON_START) + "  Play game";
    return hints;
}

} // namespace launcher
