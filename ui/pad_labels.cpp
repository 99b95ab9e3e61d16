/*
 * Puts into words what a gamepad's buttons are called on the pad in hand, for the hints lines and
 * for the sources named in a mapping. A layout is worked out from SDL's pad type, and the other
 * functions take that layout and look words up in switches and constant tables. Single buttons go
 * through one lookup, which the mapping names and both hints lines share, so a button reads the
 * same wherever it is shown. Nothing is kept between calls, and table words are translated only
 * when they are looked up.
 */
#include "pad_labels.hpp"

#include "ui/translate.hpp"

#include <array>
#include <utility>

namespace launcher {

namespace {

// A type not listed, an unknown one included, counts as Xbox, so whatever SDL reports has a column
// in the tables below.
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

// Letters stay as printed and the PlayStation shapes are translated. Null means a label without a
// word here, which faceName takes as its cue to fall back.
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
        return C_("pad button", "Cross");
    case SDL_GAMEPAD_BUTTON_LABEL_CIRCLE:
        return C_("pad button", "Circle");
    case SDL_GAMEPAD_BUTTON_LABEL_SQUARE:
        return C_("pad button", "Square");
    case SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE:
        return C_("pad button", "Triangle");
    default:
        return nullptr;
    }
}

// Per family: Xbox, PlayStation, Nintendo.
using Names = std::array<char const*, 3>;

// Works only while the values of PadFamily run 0, 1, 2 in the order of Names; reordering either
// one alone would give pads another family's words.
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

// A PS3 pad needs no case: it is not Nintendo, so the default gives the "Start" it carries.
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

// Takes the four face buttons only. For any other button the fallback too would give null, from
// which a std::string must not be built.
std::string faceName(PadLayout const& pad, SDL_GamepadButton button) {
    if (char const* name = labelName(SDL_GetGamepadButtonLabelForType(pad.type, button))) return name;
    // SDL knows no print for this type: the Xbox letters by position.
    return labelName(SDL_GetGamepadButtonLabelForType(SDL_GAMEPAD_TYPE_XBOXONE, button));
}

// One row of the table below: the word a mapping uses and its name in each family. N_ only marks a
// word for translation, as the table is constant; whoever reads a row passes the word through _().
struct Source {
    char const* file;
    Names words;
};

// Sources whose words depend on the family only; the face buttons and the
// select/menu pair are named by the functions above.
constexpr std::array<Source, 18> sourceWords{{
    {"leftshoulder", {"LB", "L1", "L"}},
    {"rightshoulder", {"RB", "R1", "R"}},
    {"lefttrigger", {N_("Left trigger"), "L2", "ZL"}},
    {"righttrigger", {N_("Right trigger"), "R2", "ZR"}},
    {"leftstick", {N_("Left stick press"), "L3", N_("Left stick press")}},
    {"rightstick", {N_("Right stick press"), "R3", N_("Right stick press")}},
    {"dpup", {N_("D-pad up"), N_("D-pad up"), N_("D-pad up")}},
    {"dpdown", {N_("D-pad down"), N_("D-pad down"), N_("D-pad down")}},
    {"dpleft", {N_("D-pad left"), N_("D-pad left"), N_("D-pad left")}},
    {"dpright", {N_("D-pad right"), N_("D-pad right"), N_("D-pad right")}},
    // SDL's vertical axes grow downwards.
    {"leftx-", {N_("Left stick left"), N_("Left stick left"), N_("Left stick left")}},
    {"leftx+", {N_("Left stick right"), N_("Left stick right"), N_("Left stick right")}},
    {"lefty-", {N_("Left stick up"), N_("Left stick up"), N_("Left stick up")}},
    {"lefty+", {N_("Left stick down"), N_("Left stick down"), N_("Left stick down")}},
    {"rightx-", {N_("Right stick left"), N_("Right stick left"), N_("Right stick left")}},
    {"rightx+", {N_("Right stick right"), N_("Right stick right"), N_("Right stick right")}},
    {"righty-", {N_("Right stick up"), N_("Right stick up"), N_("Right stick up")}},
    {"righty+", {N_("Right stick down"), N_("Right stick down"), N_("Right stick down")}},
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
    // Decided by the print and not by the family: with A on the east button confirm moves there,
    // while an Xbox pad has B and a PlayStation pad Circle in that place, so it stays south.
    pad.confirmOnEast = east == SDL_GAMEPAD_BUTTON_LABEL_A || east == SDL_GAMEPAD_BUTTON_LABEL_CROSS;
    return pad;
}

// Face buttons, back and start depend on the exact type, the shoulders and stick presses on the
// family, and the d-pad on neither.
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
        // Rows of sourceWords are picked by position here: 0 and 1 are the shoulders, 4 and 5 the
        // stick presses. A row inserted before them would change these names without a compile
        // error.
        return _(sourceWords[0].words[f]);
    case SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER:
        return _(sourceWords[1].words[f]);
    case SDL_GAMEPAD_BUTTON_LEFT_STICK:
        return _(sourceWords[4].words[f]);
    case SDL_GAMEPAD_BUTTON_RIGHT_STICK:
        return _(sourceWords[5].words[f]);
    case SDL_GAMEPAD_BUTTON_DPAD_UP:
        return _("D-pad up");
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN:
        return _("D-pad down");
    case SDL_GAMEPAD_BUTTON_DPAD_LEFT:
        return _("D-pad left");
    case SDL_GAMEPAD_BUTTON_DPAD_RIGHT:
        return _("D-pad right");
    default:
        // SDL gives null for a value it does not know, and the name is then empty. Other buttons
        // show SDL's own untranslated word.
        return SDL_GetGamepadStringForButton(button) != nullptr ? SDL_GetGamepadStringForButton(button) : "";
    }
}

std::string bindingSourceName(PadLayout const& pad, std::string_view source) {
    // Matches are exact, case included. The word stands for a position, so "a" is the south button
    // and reads "Cross" on a PlayStation pad but "B" on a Nintendo Switch Pro pad.
    for (auto const& [file, button] : sourceButtons)
        if (source == file) return padButtonName(pad, button);
    for (Source const& s : sourceWords)
        if (source == s.file) return _(s.words[column(pad.family)]);
    // A source in neither table is shown as it was written.
    return std::string(source);
}

// For an Xbox pad with no part of the moment set, the line is "A  Select     B  Back     LB / RB
// Page".
std::string padHintsText(PadLayout const& pad, PadMoment const& moment) {
    std::string const confirm = padButtonName(pad, pad.confirm());
    std::string const back = padButtonName(pad, pad.back());
    std::string const shoulders = padButtonName(pad, SDL_GAMEPAD_BUTTON_LEFT_SHOULDER) + " / " +
                                  padButtonName(pad, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER);
    // Five spaces part the hints and two join a button to its action, so each pair reads as one.
    constexpr char const* gap = "     ";
    auto hint = [](std::string const& button, char const* what) { return button + "  " + what; };
    // Typing is tested before the popup: a field being edited inside a popup shows only how to end
    // the typing, since back does that first.
    if (moment.typing) return hint(back, _("Done typing"));
    if (moment.popup) return hint(confirm, C_("pad hint", "Select")) + gap + hint(back, _("Close"));
    // On a slider the directions take the place of confirm.
    std::string hints =
        moment.adjustable ? hint(_("Left / Right"), _("Adjust")) : hint(confirm, C_("pad hint", "Select"));
    hints += gap;
    if (!moment.inNavigation) hints += hint(back, C_("pad hint", "Back")) + gap;
    hints += hint(shoulders, C_("pad hint", "Page"));
    // Named by position, as padTakeY reads the upper face button: Y on an Xbox pad, X on a
    // Nintendo Switch Pro pad.
    if (moment.saveEnabled) hints += gap + hint(padButtonName(pad, SDL_GAMEPAD_BUTTON_NORTH), _("Save settings"));
    if (moment.playEnabled) hints += gap + hint(padButtonName(pad, SDL_GAMEPAD_BUTTON_START), _("Play game"));
    return hints;
}

// Takes no moment, so its three hints are the same whatever has the focus. The spacing matches
// padHintsText.
std::string browserHintsText(PadLayout const& pad) {
    constexpr char const* gap = "     ";
    return padButtonName(pad, pad.confirm()) + "  " + _("Open / Choose") + gap + padButtonName(pad, pad.back()) + "  " +
           _("Up one folder") + gap + padButtonName(pad, SDL_GAMEPAD_BUTTON_LEFT_SHOULDER) + " / " +
           padButtonName(pad, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER) + "  " + C_("pad hint", "Page");
}

} // namespace launcher
