#pragma once
// Kept apart from the frame so that page libraries outside app/ can draw
// explanations the same way without linking the whole frame.

namespace launcher {

// Explanatory text: wrapped, in the style's TextDisabled colour.
void textDisabledWrapped(char const* text);

} // namespace launcher
