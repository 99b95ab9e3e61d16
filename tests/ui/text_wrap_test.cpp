#include "ui/text_wrap.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character one unit wide, however many bytes it takes.
float characters(std::string_view text) {
    float n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) n += 1;
    return n;
}

std::vector<std::string> wrap(std::string_view text, float width) {
    std::vector<std::string> lines;
    for (std::string_view line : launcher::wrapLines(text, width, characters)) lines.emplace_back(line);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(TextWrap, BreaksWhereAReaderExpects) {
    struct Case {
        char const* text;
        float width;
        Lines lines;
    };
    Case const cases[] = {
        {"fits", 10, {"fits"}},
        {"", 10, {""}},
        {"Cannot write settings.toml now", 20, {"Cannot write", "settings.toml now"}},
        {"see settings.toml", 14, {"see", "settings.toml"}},
        {"a, b. c", 4, {"a,", "b. c"}},
        {"two\nlines", 10, {"two", "lines"}},
        {"ends with a newline\n", 30, {"ends with a newline", ""}},
        {"word   spaced", 6, {"word", "spaced"}},
        {"exact edge", 5, {"exact", "edge"}},
        {"  - indented item", 12, {"  - indented", "item"}},
        {"/home/player/disc/image.bin", 14, {"/home/player/", "disc/image.bin"}},
        {"supercalifragilistic", 8, {"supercal", "ifragili", "stic"}},
        {"abc", 0, {"a", "b", "c"}},
        {"/ディスク/イメージ.bin", 6, {"/ディスク/", "イメー", "ジ.bin"}},
        // Japanese has no spaces: a line ends between any two wide
        // characters, never before a closing mark or small kana, nor after
        // an opening one.
        {"公開されているDuskmere (USA)のコードです。", 10, {"公開されている", "Duskmere", "(USA)のコードで", "す。"}},
        {"設定を保存しました。", 4, {"設定を保", "存しまし", "た。"}},
        {"「ディスク」を選ぶ", 5, {"「ディス", "ク」を選ぶ"}},
        // Where no line may end, the character that no longer fits starts
        // the next one all the same.
        {"ちょっと待って", 2, {"ちょ", "っと", "待っ", "て"}},
        {"Здравствуй мир", 11, {"Здравствуй", "мир"}},
    };
    for (Case const& c : cases) EXPECT_EQ(wrap(c.text, c.width), c.lines) << '"' << c.text << "\" in " << c.width;
}

} // namespace
