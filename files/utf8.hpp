#pragma once
// The one check of UTF-8 the launcher makes, strict as TOML and as the
// Unicode standard ask: no overlong forms, no surrogates, nothing past
// U+10FFFF, no sequence cut short. Text that passes is safe to hand to
// toml11 and to the bidirectional layout alike.
#include <cstddef>
#include <string_view>

namespace launcher {

// Offset of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t invalidUtf8(std::string_view text);

inline bool validUtf8(std::string_view text) { return invalidUtf8(text) == std::string_view::npos; }

} // namespace launcher
