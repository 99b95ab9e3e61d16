#include "bidi.hpp"

#include "files/utf8.hpp"

#include <fribidi.h>

#include <algorithm>
#include <vector>

namespace launcher {

namespace {

// Code points from which right-to-left scripts start: Hebrew, Arabic, Syriac,
// Thaana, NKo and their presentation forms, and the historic ones above the
// basic plane. Checking this first keeps the usual, left-to-right text free.
bool mayBeRightToLeft(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto const lead = static_cast<unsigned char>(text[i]);
        // 0xD6..0xDF lead U+0580..U+07FF; 0xE0 with 0xA0..0xA3 U+0800..U+08FF;
        // 0xEF 0xAC..0xBB U+FB00..U+FEFF (presentation forms); 0xF0 0x90 U+10000+ historic scripts.
        if (lead >= 0xD6 && lead <= 0xDF) return true;
        if (i + 1 < text.size()) {
            auto const next = static_cast<unsigned char>(text[i + 1]);
            if (lead == 0xE0 && next >= 0xA0 && next <= 0xA3) return true;
            if (lead == 0xEF && next >= 0xAC && next <= 0xBB) return true;
            if (lead == 0xF0 && (next == 0x90 || next == 0x9E)) return true;
        }
    }
    return false;
}

// One line, already free of line breaks.
std::string visualLine(std::string_view line) {
    if (line.empty()) return {};
    std::vector<FriBidiChar> logical(line.size() + 1);
    FriBidiStrIndex const length = fribidi_charset_to_unicode(
        FRIBIDI_CHAR_SET_UTF8, line.data(), static_cast<FriBidiStrIndex>(line.size()), logical.data());
    if (length <= 0) return std::string(line);
    std::vector<FriBidiChar> visual(static_cast<std::size_t>(length) + 1);
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_log2vis(logical.data(), length, &direction, visual.data(), nullptr, nullptr, nullptr) == 0)
        return std::string(line);
    // A letter merged into a ligature leaves a zero-width no-break space
    // behind to keep the string's length; drawn, it would only take a slot.
    auto const kept = std::remove(visual.begin(), visual.begin() + length, FriBidiChar{0xFEFF});
    auto const count = static_cast<FriBidiStrIndex>(kept - visual.begin());
    // Up to four bytes a character, and the terminator fribidi writes.
    std::string out(static_cast<std::size_t>(count) * 4 + 1, '\0');
    FriBidiStrIndex const bytes = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, visual.data(), count, out.data());
    out.resize(static_cast<std::size_t>(bytes));
    return out;
}

} // namespace

std::string visualOrder(std::string_view text) {
    if (!mayBeRightToLeft(text) || !validUtf8(text)) return std::string(text);
    // Line by line: each line of a notice is a paragraph of its own.
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t start = 0;
    while (true) {
        std::size_t const end = text.find('\n', start);
        out += visualLine(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

} // namespace launcher
