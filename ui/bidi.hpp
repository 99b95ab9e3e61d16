#pragma once
// Right-to-left text for display. ImGui draws characters left to right in
// the order they are stored, which is the order they are typed: an Arabic or
// Hebrew folder or cheat name would read backwards, and Arabic letters would
// stand apart in their isolated forms instead of joining. Text that is only
// shown (paths, cheat names, notices) goes through visualOrder first; text
// being edited keeps its stored order, so that the cursor and the characters
// under it stay where the player put them.
#include <string>
#include <string_view>

namespace launcher {

// `text` (UTF-8) as it is to be drawn left to right: each line reordered by
// the Unicode bidirectional algorithm, its base direction taken from its
// first strong character (so a path starting "/home" stays left to right),
// and Arabic letters in their joined presentation forms. Text without a
// right-to-left character comes back unchanged without further work, as does
// text that is not valid UTF-8.
std::string visualOrder(std::string_view text);

} // namespace launcher
