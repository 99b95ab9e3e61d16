#pragma once
// A combo shows its choice clipped to its frame, so a fixed width that fits
// one text size cuts the longer choices at another ("Fullscreen (deskto").

namespace launcher {

// The frame width that shows the longest of `items` (ImGui's list of choices,
// each ended by a zero, the list by two) whole beside the arrow, at the
// current font; never less than `atLeast`.
float comboWidth(char const* items, float atLeast);

} // namespace launcher
