#include "text_wrap.hpp"

namespace launcher {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The end of the next whole character after `at`.
std::size_t nextCharacter(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && continuation(text[at])) ++at;
    return at;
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
            // The last space that follows a word: leading spaces indent, they are no break.
            for (std::size_t i = fits; i-- > 1;) {
                if (paragraph[i] == ' ' && paragraph[i - 1] != ' ') {
                    end = i;
                    break;
                }
            }
        }
        if (end != std::string_view::npos) {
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
