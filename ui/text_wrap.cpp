#include "text_wrap.hpp"

#include <string>

namespace launcher {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The end of the next whole character after `at`.
std::size_t nextCharacter(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && continuation(text[at])) ++at;
    return at;
}

// The character that starts at `at`; 0 for a broken sequence, which never
// counts as wide.
char32_t decodeAt(std::string_view text, std::size_t at) {
    auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t const end = nextCharacter(text, at);
    unsigned char const lead = byte(at);
    int const length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (end - at != static_cast<std::size_t>(length)) return 0;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = at + 1; i < end; ++i) c = (c << 6) | (byte(i) & 0x3F);
    return c;
}

std::size_t previousCharacter(std::string_view text, std::size_t at) {
    --at;
    while (at > 0 && continuation(text[at])) --at;
    return at;
}

// Ideographs, kana and full-width forms: Chinese and Japanese write them
// without spaces, and a line may end between any two of them.
bool wide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// What a line may not start with (closing marks, small kana, the long-vowel
// mark) and what it may not end with (opening marks).
bool closing(char32_t c) {
    static constexpr std::u32string_view marks =
        U"、。，．・：；？！ー」』）］｝〉》】〕〗〙〛〞〟ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ.,!?:;)]}";
    return marks.find(c) != std::u32string_view::npos;
}
bool opening(char32_t c) {
    static constexpr std::u32string_view marks = U"「『（［｛〈《【〔〖〘〚〝([{";
    return marks.find(c) != std::u32string_view::npos;
}

// Whether a line may end at `at`, between two characters of which one is
// wide; spaces are breaks of their own.
bool wideBreak(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size() || continuation(text[at])) return false;
    char32_t const before = decodeAt(text, previousCharacter(text, at));
    char32_t const after = decodeAt(text, at);
    if (before == ' ' || after == ' ') return false;
    return (wide(before) || wide(after)) && !closing(after) && !opening(before);
}

// The longest prefix of `text` that fits, on a character boundary; the
// measure grows with the text, so a binary search finds it.
std::size_t fittingLength(std::string_view text, float width, TextMeasure const& measure) {
    std::size_t fits = 0, tooLong = text.size() + 1;
    while (tooLong - fits > 1) {
        std::size_t middle = fits + (tooLong - fits) / 2;
        while (middle > fits && middle < text.size() && continuation(text[middle])) --middle;
        if (middle == fits) {
            // No boundary between the two: the next character decides.
            std::size_t const next = nextCharacter(text, fits);
            if (next >= tooLong) break;
            middle = next;
        }
        if (measure(text.substr(0, middle)) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return fits;
}

void wrapParagraph(std::string_view paragraph, float width, TextMeasure const& measure,
                   std::vector<std::string_view>& lines) {
    if (paragraph.empty()) {
        lines.push_back(paragraph);
        return;
    }
    while (!paragraph.empty()) {
        if (measure(paragraph) <= width) {
            lines.push_back(paragraph);
            return;
        }
        std::size_t const fits = fittingLength(paragraph, width, measure);
        std::size_t end = std::string_view::npos;
        std::size_t next = 0;
        if (fits < paragraph.size() && paragraph[fits] == ' ' && fits > 0 && paragraph[fits - 1] != ' ') {
            end = fits; // the word ends exactly at the edge
        } else {
            // The last space that follows a word (leading spaces indent, they
            // are no break), or the last place between wide characters.
            for (std::size_t i = fits + 1; i-- > 1;) {
                if (i < fits && paragraph[i] == ' ' && paragraph[i - 1] != ' ') {
                    end = i;
                    break;
                }
                if (wideBreak(paragraph, i)) {
                    end = i;
                    next = i;
                    break;
                }
            }
        }
        if (end != std::string_view::npos && next == end) {
            // Between wide characters: nothing to skip.
        } else if (end != std::string_view::npos) {
            next = end;
            while (next < paragraph.size() && paragraph[next] == ' ') ++next;
        } else {
            std::size_t const slash = fits == 0 ? std::string_view::npos : paragraph.rfind('/', fits - 1);
            if (slash != std::string_view::npos && slash > 0)
                end = slash + 1;
            else
                end = fits > 0 ? fits : nextCharacter(paragraph, 0);
            next = end;
        }
        lines.push_back(paragraph.substr(0, end));
        paragraph.remove_prefix(next);
    }
}

} // namespace

std::vector<std::string_view> wrapLines(std::string_view text, float width, TextMeasure const& measure) {
    std::vector<std::string_view> lines;
    while (true) {
        std::size_t const newline = text.find('\n');
        wrapParagraph(text.substr(0, newline), width, measure, lines);
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    return lines;
}

} // namespace launcher
