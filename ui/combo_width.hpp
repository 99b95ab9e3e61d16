#pragma once
// A combo shows its choice clipped to its frame, so a fixed width that fits
// one text size cuts the longer choices at another ("Fullscreen (deskto").
// The label beside a frame is cut by the window's edge in the same way.

#include <initializer_list>
#include <string>

namespace launcher {

// The frame width that shows the longest of `items` (ImGui's list of choices,
// each ended by a zero, the list by two) whole beside the arrow, at the
// current font; never less than `atLeast`.
float comboWidth(char const* items, float atLeast);

// The width of a button of a size of its own that shows the longest of its
// `labels` whole inside its padding (a button renamed as it works keeps one
// width); never less than `atLeast`.
float buttonWidth(std::initializer_list<char const*> labels, float atLeast);

// Sets the width of the next item, whose label stands to its right:
// `wanted`, narrowed where the label would otherwise run past the window's
// edge (a longer translation, or the larger text). Where even `atLeast` and
// the label do not fit side by side, the label is drawn on a line of its own
// above the item. Returns the label to give the item: `label`, or the same
// hidden behind "##" once it was drawn above.
std::string placeLabel(char const* label, float wanted, float atLeast);

} // namespace launcher
