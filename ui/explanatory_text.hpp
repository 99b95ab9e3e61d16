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

} // namespace launcher
