#pragma once
// What the pages share for a player holding a gamepad: which input was used
// last, the page's first control taking focus, and the hints line.
#include "ui/page_context.hpp"

namespace launcher {

// The gamepad hints shown while the pad was the last input.
inline constexpr char const* padHints = "A  Select     B  Back     LB / RB  Page     Start  Play game";
// Shown while a key button armed by the pad waits: a pad button cannot be a
// keyboard binding.
inline constexpr char const* padCaptureNotice = "A key on a keyboard is needed here. Press B to cancel.";

// Follows the input events of the frame under way: true from a gamepad
// button or stick until the mouse or the keyboard is used again.
bool padUsedLast(bool previous);

// In the frame a page opens by pad, right after its content window begins:
// the first control that can be used gets the focus, drawn highlighted.
void focusFirstControl();

// No control has the keyboard or pad focus.
bool nothingFocused();

// True in the frame `key` went down, for pad buttons pressed with nothing
// else claiming them (a held slider keeps the shoulders for fine steps).
bool padPressed(int key);

// A d-pad direction, the left stick or A is held: ImGui repeats the focus's
// step and a held + or - button only in frames it is given, so the frame
// loop keeps drawing.
bool padRepeatHeld();

// Before the frame's widgets: B ends the edit of a text field as Enter
// would. ImGui's own cancel takes the typing back, and on a handheld that
// typing came slowly from an on-screen keyboard.
void padLeavesTextField();

// After a text field: the pad's A starts typing in it, as a click does (ImGui
// would wait for Y), which also brings up an on-screen keyboard where there
// is one.
void padTypesIntoLastItem();
// The same for the text field `id` names, such as the one inside a number
// field with + and - buttons, which is not the last item.
void padTypesInto(unsigned int id);

// The hints line; as tall as one line of text.
void drawPadHints();
float padHintsHeight();

} // namespace launcher
