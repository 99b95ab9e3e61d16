// Display order of right-to-left text: Hebrew reversed, Arabic reversed and
// joined, left-to-right text around it left as it is.
#include "ui/bidi.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Encodes code points as UTF-8, so the tables can be written one character at a time while
// visualOrder gets bytes. It does not check its input: surrogates or values above U+10FFFF would
// be encoded too, so the tables must not hold them.
std::string utf8(std::u32string const& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte carries the high bits, the next one the low six: U+05E9 becomes D7 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Twelve bits follow the lead byte in two groups of six: U+FEFC becomes EF BB BC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Code points past U+FFFF need a third continuation byte: U+1F3AE becomes F0 9F 8E AE.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

// Logical is the order the text is stored in, visual the order it is drawn from left to right. The
// two may differ in length, as a ligature replaces two letters with one character.
TEST(VisualOrder, RightToLeftRunsAreReversedAndArabicJoined) {
    struct Case {
        char const* what;
        std::u32string logical;
        std::u32string visual;
    };
    std::vector<Case> const cases = {
        {"Hebrew word", U"\u05E9\u05DC\u05D5\u05DD", U"\u05DD\u05D5\u05DC\u05E9"},
        // sin, lam, alef, meem: sin initial, lam-alef joined to it as one
        // final ligature, meem alone (alef joins nothing after it).
        {"Arabic word, joined", U"\u0633\u0644\u0627\u0645", U"\uFEE1\uFEFC\uFEB3"},
        // beh, teh: initial and final forms.
        {"two Arabic letters", U"\u0628\u062A", U"\uFE96\uFE91"},
        {"a path stays left to right around a Hebrew folder", U"/home/player/\u05E9\u05DC\u05D5\u05DD/disc.bin",
         U"/home/player/\u05DD\u05D5\u05DC\u05E9/disc.bin"},
        {"a right-to-left line puts its number on the left", U"\u05E9\u05DC\u05D5\u05DD 42",
         U"42 \u05DD\u05D5\u05DC\u05E9"},
        {"each line of a notice is its own paragraph", U"\u05D0\u05D1\nabc\n\u05D2\u05D3",
         U"\u05D1\u05D0\nabc\n\u05D3\u05D2"},
        {"left-to-right text is left alone", U"Disc: \u30C7\u30A3\u30B9\u30AF \u0414\u0438\u0441\u043A \U0001F3AE",
         U"Disc: \u30C7\u30A3\u30B9\u30AF \u0414\u0438\u0441\u043A \U0001F3AE"},
        {"empty", U"", U""},
    };
    for (Case const& c : cases) EXPECT_EQ(launcher::visualOrder(utf8(c.logical)), utf8(c.visual)) << c.what;
}

TEST(VisualOrder, TextThatIsNotUtf8ComesBackAsItWas) {
    // An alef followed by a byte UTF-8 never uses, a lead byte with nothing after it, and an alef
    // before a sequence cut short. The whole string must come back byte for byte, the valid letter
    // included.
    for (std::string const& bad : {std::string("\xD7\x90\xFF"), std::string("\xD7"), std::string("\xD7\x90\xE0\x80")})
        EXPECT_EQ(launcher::visualOrder(bad), bad);
}
