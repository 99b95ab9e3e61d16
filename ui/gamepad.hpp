#pragma once
// What the pages share for a player holding a gamepad: which input was used
// last, the page's first control taking focus, the buttons that confirm and
// go back on the pad in hand, how the focus is steered, and the hints line.
#include "ui/pad_labels.hpp"
#include "ui/page_context.hpp"

#include "ui/translate.hpp"

#include <SDL3/SDL_events.h>

namespace launcher {

// Shown while a key button armed by the pad waits: a pad button cannot be a
// keyboard binding.
inline constexpr char const* padCaptureNotice = N_("A key on a keyboard is needed here. Press B to cancel.");

// The pad in hand decides which face button confirms: on a Nintendo pad the
// printed A is the east button, and ImGui's own activation follows it.
void usePadLayout(PadLayout const& pad);
// Follows the pad a button was pressed on, or the one just plugged in: true
// when `event` said which pad is in hand, and `pad` then describes it.
bool followPadInHand(SDL_Event const& event, PadLayout& pad);
// The ImGuiKey of the button printed A (Cross), and of the one printed B
// (Circle), for the pad in use.
int padConfirmKey();
int padBackKey();

// Steers the focus from the pad's sticks and paces a held direction. ImGui
// moves the focus with the d-pad only, at the keyboard's repeat rate made
// faster still (some 25 steps a second, a page in a blink), and scrolls with
// the left stick. Here the left stick moves the focus as the d-pad does, the
// right stick scrolls, and a held direction steps once, again after
// padRepeatDelay and then padRepeatRate times a second. The keyboard's
// arrows keep ImGui's repeat. Safe to call every frame: it sets itself up
// once per ImGui context and runs at the start of each NewFrame from then on.
void steerPadNavigation();
inline constexpr double padRepeatDelay = 0.3;
inline constexpr double padRepeatRate = 9.0;

// Back was pressed on a control of a page and ImGui, finding nowhere to go
// back to, dropped the focus: the page list takes it instead. Call before
// the frame's widgets; `popupBefore`: a popup was open in the last frame,
// and closing it was what back did.
bool padBackToNavigation(bool popupBefore);

// Follows the input events of the frame under way: true from a gamepad
// button or stick until the mouse or the keyboard is used again.
bool padUsedLast(bool previous);

// In the frame a page opens by pad, right after its content window begins:
// the first control that can be used gets the focus, drawn highlighted.
void focusFirstControl();

// After the page list: the pad stepped right from one of its entries. The
// list and the page are one area for the pad, but ImGui looks for the next
// control only within a quarter turn of the step, and a page's controls
// mostly lie lower than the entry; so the step is taken over here (ImGui's
// own is dropped) and the page's first control is focused instead.
bool padStepsIntoPage();

// Y was pressed for the launcher's own use (saving): not on a text field,
// where ImGui gives Y to typing, and with ImGui's own reading of it, which
// would press the focused control too, dropped. Call before the widgets.
bool padTakeY();

// No control has the keyboard or pad focus.
bool nothingFocused();

// True in the frame `key` went down, for pad buttons pressed with nothing
// else claiming them (a held slider keeps the shoulders for fine steps).
bool padPressed(int key);

// A d-pad direction, the left stick or confirm is held: ImGui repeats the focus's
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

// Marks the item just drawn, when it has the focus, as one the d-pad
// adjusts (a slider), or as an entry of the page list; the hints line
// drawn later in the frame says what the pad does there.
void padMarkAdjustable();
void padMarkNavigation();

// Lets the pad's focus rest on the text just drawn (a group), so the d-pad
// can bring into view what explains a control that cannot be used. The
// focus shows; confirm does nothing there.
void padReadableLastItem(char const* id);

// After an entry of a list that only selects (the page list): the focus
// moves to it as the d-pad would move it there.
void padFocusLastEntry();

// After the page's main control (as "Play game"), in the frame an action
// ended: the focus returns to it, where the player left off.
void padFocusLastItem();

// The hints line, naming the buttons of `pad`, true to what the focus and
// the open windows allow in this frame; as tall as one line of text.
void drawPadHints(PadLayout const& pad, bool playEnabled, bool saveEnabled);
float padHintsHeight();

} // namespace launcher
