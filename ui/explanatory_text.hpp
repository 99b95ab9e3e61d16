#pragma once
// Wrapped text as every page and the footer draw it, kept apart from the
// frame so that pages outside app/ draw it the same way.
#include <string_view>

namespace launcher {

// Text wrapped at the right edge of the window, breaking lines only where
// a reader expects (see text_wrap.hpp), never inside a file name.
void textWrapped(std::string_view text);

// Explanatory text: wrapped, in the style's TextDisabled colour.
void textDisabledWrapped(char const* text);

// A button whose label, where it is wider than the room left on the line (a
// longer language, the larger text), breaks onto more lines inside the
// button instead of being cut; the broken button has an ID of its own.
bool buttonWrapped(char const* label);

} // namespace launcher
