#pragma once
// Where wrapped text breaks its lines. ImGui's own wrapping also breaks
// after '.' and ',', which splits the file names our notices are full of
// ("settings." / "toml"); here a line breaks at a space, and only a word
// wider than the whole line breaks inside, after a '/' if it has one (a
// path), else between two characters. Kept apart from drawing, so the rule
// is checked without a window.
#include <functional>
#include <string_view>
#include <vector>

namespace launcher {

// The width a piece of text takes when drawn; must grow with the text.
using TextMeasure = std::function<float(std::string_view)>;

// The lines of `text` in a column `width` wide. '\n' always ends a line;
// the spaces a break falls on are dropped, spaces that open a line are
// kept (they indent it). Every line holds at least one character, so text
// in a column narrower than one letter still ends. UTF-8 sequences are
// never split.
std::vector<std::string_view> wrapLines(std::string_view text, float width, TextMeasure const& measure);

} // namespace launcher
