/*
 * Checks that cheat text becomes the right records and that those records make the right writes to
 * guest memory. Parser tests feed a text to duskmere_cheats_parse, mostly through Parsed, which
 * holds the resulting set until the end of the scope, and compare record fields with tables. Apply
 * tests go one step further: apply() parses one cheat, points the shared guest pointer at fresh
 * RAM and runs the record through four memory callbacks, whose logged writes are then compared in
 * order. Records may only be indexed after the set's count has been asserted.
 */
#include "cheats/cheats.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The reasons are compared as whole strings, so a change of wording in the parser has to be
// repeated here.
char const* const notCode = "Has a line that is not a GameShark code.";
char const* const badType = "Uses a code type that is not supported; only 30, 50, 80, D0-D3 and E0-E3 are.";
char const* const badSlide = "Has a 50 code that is not followed by a 30 or 80 code.";
char const* const outsideRam = "Uses an address outside main RAM.";
char const* const oddAddress = "Uses a 16-bit code at an odd address.";
char const* const kernel = "Changes the BIOS kernel, which cannot be changed safely.";
char const* const tooManyLines = "Has too many lines.";
char const* const tooManyOptions = "Has too many options.";
char const* const noOption = "Has a value to choose but no Option or OptionRange.";
char const* const noCodes = "Has no codes.";
char const* const dangling = "Ends with a condition that has no code after it.";
char const* const typeReason = "Assembly and other non-GameShark codes are not supported.";
char const* const activation = "Codes that need manual activation are not supported.";

// Ties one parsed set to a scope. Copying is deleted because two copies would hold the same cheats
// pointer and both destructors would free it.
struct Parsed {
    duskmere_cheat_set set{};
    int result = 0;
    // Passes the length along with the pointer, so NUL bytes inside the text reach the parser
    // instead of ending it.
    explicit Parsed(std::string const& text) { result = duskmere_cheats_parse(text.data(), text.size(), &set); }
    Parsed(Parsed const&) = delete;
    Parsed& operator=(Parsed const&) = delete;
    ~Parsed() { duskmere_cheats_free(&set); }
    // There is no bounds check, so a test asserts set.count before it indexes.
    duskmere_cheat const& operator[](std::size_t i) const { return set.cheats[i]; }
};

// A null reason marks a usable cheat. Turning it into "" lets the tables compare usable and
// refused cheats in the same way.
std::string reasonOf(duskmere_cheat const& cheat) { return cheat.reason ? cheat.reason : ""; }

std::string repeat(std::string const& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// n writes of type 80 at distinct even offsets above the kernel.
std::string codes(std::size_t n) {
    std::string out;
    char line[32];
    for (std::size_t i = 0; i < n; ++i) {
        // The offset is padded to six digits so that the first word always has eight: i = 0 gives
        // 80020000 and i = 64 gives 80020080. The line takes 14 characters and a NUL, well within
        // the buffer.
        std::snprintf(line, sizeof line, "80%06zX 0001\n", 0x20000 + 2 * i);
        out += line;
    }
    return out;
}

// Values count from 1, so the first option is o0 with value 1. That is the default which the rows
// with 64 and 65 options expect.
std::string options(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "Option = o" + std::to_string(i) + ":" + std::to_string(i + 1) + "\n";
    return out;
}

} // namespace

// Each text holds one section named A and usually a single peculiarity. A refused cheat still
// yields a record, with its reason set and the codes that could be read.
TEST(CheatEngine, RecordsOfSingleCheats) {
    struct Case {
        char const* title;
        std::string text;
        // A bad type outranks a bad activation, which outranks a problem in a code line, wherever
        // the lines stand in the section. Among code problems the first one is kept: 90012340
        // followed by the odd 80012341 reports the unsupported type.
        char const* reason; // "" when usable
        // Counts the codes stored, even for a refused cheat. A bad line is left out but reading
        // goes on, so "hello" followed by a good write gives 1. A slide line and its write count
        // as one code, and a 65th code is not stored.
        std::size_t codes;
        // 0 means there is nothing to choose, 1 a list of options and 2 a range. Options win over
        // a range in either order. Wildcards alone leave this at 0, which is why that row gets the
        // noOption reason.
        std::uint32_t kind;
        // The value the cheat starts with: the requested Value if the options or range allow it,
        // otherwise the first option or the range's minimum. With OptionRange = 5:10, Value = 10
        // gives 10 but Value = 11 gives 5.
        std::uint32_t value;
    };
    // Many rows sit on either side of a limit. RAM ends at offset 1FFFFF, so a halfword fits at
    // 1FFFFE but not at 1FFFFF. Writes are refused up to 107FF and accepted from 10800, while
    // conditions may read below that. A slide is judged by every address it reaches: four
    // halfwords with step 2 from 1FFFF8 end at 1FFFFE, but from 1FFFFA the fourth would land at
    // 200000. An odd step is refused for 16-bit writes only if it is taken, so a slide of one
    // passes.
    Case const cases[] = {
        {"plain write", "[A]\n80012340 03E7\n", "", 1, 0, 0},
        {"type GameShark in any case", "[A]\nType = gameshark\n80012340 0001\n", "", 1, 0, 0},
        {"other type", "[A]\nType = Assembly\n80012340 0001\n", typeReason, 1, 0, 0},
        {"type beats an earlier code problem", "[A]\n90012340 0001\nType = Other\n", typeReason, 0, 0, 0},
        {"type beats a later code problem", "[A]\nType = Other\n80012341 0001\n", typeReason, 0, 0, 0},
        {"type beats activation", "[A]\nActivation = Manual\nType = x\n80012340 0001\n", typeReason, 1, 0, 0},
        {"activation end frame", "[A]\nActivation = EndFrame\n80012340 0001\n", "", 1, 0, 0},
        {"activation start frame", "[A]\nactivation = STARTFRAME\n80012340 0001\n", "", 1, 0, 0},
        {"manual activation", "[A]\nActivation = Manual\n80012340 0001\n", activation, 1, 0, 0},
        {"empty activation", "[A]\nActivation =\n80012340 0001\n", activation, 1, 0, 0},
        {"activation beats code", "[A]\nhello\nActivation = x\n", activation, 0, 0, 0},
        {"not a code", "[A]\nhello\n80012340 0001\n", notCode, 1, 0, 0},
        {"first word of 7", "[A]\n8001234 0001\n", notCode, 0, 0, 0},
        {"first word of 9", "[A]\n800123400 0001\n", notCode, 0, 0, 0},
        {"wildcard in first word", "[A]\n8001234? 0001\nOption = a:1\n", notCode, 0, 1, 1},
        {"no value word", "[A]\n80012340\n", notCode, 0, 0, 0},
        {"inner white space", "[A]\n80012340 00 01\n", notCode, 0, 0, 0},
        {"value word of 9", "[A]\n80012340 000000001\n", notCode, 0, 0, 0},
        {"value word of 5", "[A]\n80012340 00001\n", notCode, 0, 0, 0},
        {"value word not hex", "[A]\n80012340 00G1\n", notCode, 0, 0, 0},
        {"8-bit value too wide", "[A]\n30012340 0100\n", notCode, 0, 0, 0},
        {"8-bit value fits", "[A]\n30012340 00FF\n", "", 1, 0, 0},
        {"8-bit wildcard too wide", "[A]\n30012340 ?00\nOption = a:1\n", notCode, 0, 1, 1},
        {"unsupported type", "[A]\n90012340 0001\n", badType, 0, 0, 0},
        {"type checked before value width", "[A]\nC0012340 00001\n", badType, 0, 0, 0},
        {"first code problem wins", "[A]\n90012340 0001\n80012341 0001\n", badType, 0, 0, 0},
        {"lower-case hex", "[A]\nd001abce beef\n8001abcc 00ff\n", "", 2, 0, 0},
        {"16-bit at last even offset", "[A]\n801FFFFE 0001\n", "", 1, 0, 0},
        {"16-bit at last byte: range before odd", "[A]\n801FFFFF 0001\n", outsideRam, 0, 0, 0},
        {"8-bit at last byte", "[A]\n301FFFFF 0001\n", "", 1, 0, 0},
        {"8-bit past the end", "[A]\n30200000 01\n", outsideRam, 0, 0, 0},
        {"condition at last halfword", "[A]\nD01FFFFE 0001\n80012340 0001\n", "", 2, 0, 0},
        {"condition past the end", "[A]\nE0200000 01\n80012340 0001\n", outsideRam, 1, 0, 0},
        {"16-bit odd", "[A]\n80012341 0001\n", oddAddress, 0, 0, 0},
        {"16-bit condition odd", "[A]\nD0012341 0001\n80012340 0001\n", oddAddress, 1, 0, 0},
        {"8-bit write to last kernel byte", "[A]\n300107FF 01\n", kernel, 0, 0, 0},
        {"16-bit write into kernel", "[A]\n80000000 0001\n", kernel, 0, 0, 0},
        {"first byte after kernel", "[A]\n30010800 01\n", "", 1, 0, 0},
        {"conditions may read the kernel", "[A]\nD0000000 0001\nE00107FF 01\n80010800 0001\n", "", 3, 0, 0},
        {"64 codes", "[A]\n" + codes(64), "", 64, 0, 0},
        {"65 codes", "[A]\n" + codes(65), tooManyLines, 64, 0, 0},
        {"64 options", "[A]\n80012340 00??\n" + options(64), "", 1, 1, 1},
        {"65 options", "[A]\n80012340 00??\n" + options(65), tooManyOptions, 1, 1, 1},
        {"wildcard without options", "[A]\n80012340 00??\n", noOption, 1, 0, 0},
        {"only a description", "[A]\nDescription = nothing here\n", noCodes, 0, 0, 0},
        {"empty section", "[A]\n", noCodes, 0, 0, 0},
        {"ends with a condition", "[A]\n80012340 0001\nD0012340 0001\n", dangling, 2, 0, 0},
        {"code problem beats no codes", "[A]\nxyz\n", notCode, 0, 0, 0},
        {"comments", "[A]\n# 12345678 zz\n; also\n80012340 0001\n", "", 1, 0, 0},
        {"unknown key", "[A]\nAuthor = me\n80012340 0001\n", "", 1, 0, 0},
        {"key with a space is a code line", "[A]\nMax HP = 5\n80012340 0001\n", notCode, 1, 0, 0},
        {"blank key is a code line", "[A]\n = 5\n80012340 0001\n", notCode, 1, 0, 0},
        {"white space before =", "[A]\nType \t= Other\n", typeReason, 0, 0, 0},
        // Options and ranges.
        {"range default is the minimum", "[A]\nOptionRange = 5:10\n80012340 00??\n", "", 1, 2, 5},
        {"requested value in range", "[A]\nOptionRange = 5:10\nValue = 10\n80012340 00??\n", "", 1, 2, 10},
        {"requested value above range", "[A]\nOptionRange = 5:10\nValue = 11\n80012340 00??\n", "", 1, 2, 5},
        {"reversed range", "[A]\nOptionRange = 10:5\n80012340 0001\n", notCode, 1, 0, 0},
        {"range of three", "[A]\nOptionRange = 1:2:3\n80012340 0001\n", notCode, 1, 0, 0},
        {"range without colon", "[A]\nOptionRange = 12\n80012340 0001\n", notCode, 1, 0, 0},
        {"last range wins", "[A]\nOptionRange = 1:2\nOptionRange = 7:9\n80012340 0001\n", "", 1, 2, 7},
        {"option default is the first", "[A]\nOption = a:4\nOption = b:8\n80012340 00??\n", "", 1, 1, 4},
        {"requested option", "[A]\nValue = 8\nOption = a:4\nOption = b:8\n80012340 0001\n", "", 1, 1, 8},
        {"requested value no option has", "[A]\nValue = 5\nOption = a:4\nOption = b:8\n80012340 0001\n", "", 1, 1, 4},
        {"bad Value forgets the earlier one", "[A]\nValue = 8\nValue = x\nOption = a:4\nOption = b:8\n80012340 0001\n",
         "", 1, 1, 4},
        {"options beat a later range", "[A]\nOption = a:4\nOptionRange = 1:9\n80012340 0001\n", "", 1, 1, 4},
        {"options beat an earlier range", "[A]\nOptionRange = 1:9\nOption = a:4\n80012340 0001\n", "", 1, 1, 4},
        {"option without colon", "[A]\nOption = a\n80012340 0001\n", notCode, 1, 0, 0},
        {"option with bad number", "[A]\nOption = a:z\n80012340 0001\n", notCode, 1, 0, 0},
        {"value without value kind", "[A]\nValue = 3\n80012340 0001\n", "", 1, 0, 0},
        // Slides.
        {"slide then write", "[A]\n50000402 0001\n80012340 0001\n", "", 1, 0, 0},
        {"slide with odd step", "[A]\n50000403 0001\n80012340 0001\n", oddAddress, 0, 0, 0},
        {"slide of one with odd step", "[A]\n50000103 0001\n80012340 0001\n", "", 1, 0, 0},
        {"8-bit slide with odd step", "[A]\n50000403 0001\n30012341 01\n", "", 1, 0, 0},
        {"slide reaching the end of RAM", "[A]\n50000402 0000\n801FFFF8 0001\n", "", 1, 0, 0},
        {"slide running past RAM", "[A]\n50000402 0000\n801FFFFA 0001\n", outsideRam, 0, 0, 0},
        {"slide into a condition", "[A]\n50000402 0001\nD0012340 0001\n80012340 0001\n", badSlide, 1, 0, 0},
        {"slide into a slide", "[A]\n50000402 0001\n50000402 0001\n80012340 0001\n", badSlide, 1, 0, 0},
        {"slide at the end", "[A]\n80012340 0001\n50000402 0001\n", badSlide, 1, 0, 0},
        {"slide count 00", "[A]\n50000002 0001\n80012340 0001\n", notCode, 1, 0, 0},
        {"slide digits after 50", "[A]\n50010402 0001\n80012340 0001\n", notCode, 1, 0, 0},
        {"slide step with wildcard", "[A]\n50000402 000?\n80012340 0001\n", notCode, 1, 0, 0},
        {"too-wide code keeps the slide", "[A]\n50000402 0001\n30012340 0100\n80012340 0001\n", notCode, 1, 0, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        // A new set for each row, so no record carries over from the row before.
        Parsed parsed(c.text);
        // A refused cheat is not a failed parse: the result stays 1 and the problem is told only
        // by the record's reason.
        ASSERT_EQ(parsed.result, 1);
        ASSERT_EQ(parsed.set.count, 1u);
        EXPECT_STREQ(parsed[0].name, "A");
        EXPECT_EQ(reasonOf(parsed[0]), c.reason);
        EXPECT_EQ(parsed[0].code_count, c.codes);
        EXPECT_EQ(parsed[0].value_kind, c.kind);
        EXPECT_EQ(parsed[0].value, c.value);
    }
}

// Numbers are tried through an Option line. The limit is the value and not the number of digits:
// 4294967295 passes even behind a row of zeros, while 4294967296 does not fit 32 bits and is
// refused. White space is dropped around a number but not accepted inside it, and signs and bare
// prefixes are refused.
TEST(CheatEngine, ReadsNumbersInThreeBases) {
    struct Case {
        char const* number;
        bool valid;
        std::uint32_t value;
    };
    Case const cases[] = {
        {"42", true, 42},
        {"  42\t", true, 42},
        {"0", true, 0},
        {"0x1F", true, 31},
        {"0XfF", true, 255},
        {"0b101", true, 5},
        {"0B1", true, 1},
        {"4294967295", true, 4294967295u},
        {"0xFFFFFFFF", true, 4294967295u},
        {"0b11111111111111111111111111111111", true, 4294967295u},
        {"000000000004294967295", true, 4294967295u},
        {"4294967296", false, 0},
        {"0x100000000", false, 0},
        {"0b111111111111111111111111111111111", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"1 2", false, 0},
        {"0x", false, 0},
        {"0b", false, 0},
        {"0b2", false, 0},
        {"12a", false, 0},
        {"0x1G", false, 0},
        {"", false, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.number);
        // An option holds the number when it is valid; otherwise the line is refused.
        Parsed parsed(std::string("[A]\nOption = x:") + c.number + "\n80012340 0001\n");
        // The write after the Option line gives the cheat a code in both outcomes, so a bad number
        // is the only possible cause of a reason.
        ASSERT_EQ(parsed.set.count, 1u);
        if (c.valid) {
            EXPECT_EQ(parsed[0].reason, nullptr);
            ASSERT_EQ(parsed[0].option_count, 1u);
            EXPECT_EQ(parsed[0].options[0].value, c.value);
        } else {
            // A bad number is reported like any other unreadable line, and no half-filled option
            // is left behind.
            EXPECT_EQ(reasonOf(parsed[0]), notCode);
            EXPECT_EQ(parsed[0].option_count, 0u);
        }
    }
}

TEST(CheatEngine, OptionNameIsSplitAtTheLastColon) {
    // Splitting at the last colon lets a name contain colons: "Level: 1: 0x10" becomes the name
    // "Level: 1" and the value 16. An empty name is accepted, and white space is trimmed from both
    // the name and the number.
    Parsed parsed("[A]\nOption = Level: 1: 0x10\nOption = :5\nOption =  spaced  :  7 \n80012340 0001\n");
    ASSERT_EQ(parsed.set.count, 1u);
    ASSERT_EQ(parsed[0].option_count, 3u);
    EXPECT_STREQ(parsed[0].options[0].name, "Level: 1");
    EXPECT_EQ(parsed[0].options[0].value, 16u);
    EXPECT_STREQ(parsed[0].options[1].name, "");
    EXPECT_EQ(parsed[0].options[1].value, 5u);
    EXPECT_STREQ(parsed[0].options[2].name, "spaced");
    EXPECT_EQ(parsed[0].options[2].value, 7u);
}

// Names hold at most 127 bytes, descriptions 511 and option names 63. A longer text is cut there,
// or earlier if the limit would split a UTF-8 character.
TEST(CheatEngine, CutsTextsAtCharacterBoundaries) {
    std::string const threeByte = "\xE2\x82\xAC"; // euro sign
    std::string const twoByte = "\xC3\xA9";       // e acute
    struct Case {
        char const* title;
        std::string name;
        std::string description;
        std::string option;
        // The lengths are bytes kept, not characters, and serve to cut the expected prefix out of
        // the original text.
        std::size_t nameLength;
        std::size_t descriptionLength;
        std::size_t optionLength;
    };
    // With three-byte characters, 127 bytes have room for 42 of them, hence 126. Two letters in
    // front leave 125 bytes, room for 41 characters, so 2 + 123 = 125. A text made only of
    // continuation bytes has no place to cut, and backing up ends at 0. The last row shows that a
    // text within its limit is kept as it is, even if it is not valid UTF-8.
    Case const cases[] = {
        {"at the limit", std::string(127, 'n'), std::string(511, 'd'), std::string(63, 'o'), 127, 511, 63},
        {"one over", std::string(128, 'n'), std::string(512, 'd'), std::string(64, 'o'), 127, 511, 63},
        {"multi-byte", repeat(threeByte, 200), repeat(twoByte, 300), repeat(threeByte, 30), 126, 510, 63},
        {"multi-byte shifted", "nn" + repeat(threeByte, 60), "d" + repeat(twoByte, 300), "oo" + repeat(threeByte, 30),
         125, 511, 62},
        {"no boundary at all", std::string(200, '\x80'), std::string(600, '\xBF'), std::string(70, '\x80'), 0, 0, 0},
        {"short invalid bytes stay", std::string(5, '\x80'), std::string(5, '\xBF'), std::string(5, '\x80'), 5, 5, 5},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        Parsed parsed("[" + c.name + "]\nDescription = " + c.description + "\nOption = " + c.option +
                      ":1\n80012340 0001\n");
        ASSERT_EQ(parsed.set.count, 1u);
        auto const& cheat = parsed[0];
        // Building a string from the field reads up to its NUL, so this checks where the text ends
        // as well as its bytes.
        EXPECT_EQ(std::string(cheat.name), c.name.substr(0, c.nameLength));
        EXPECT_EQ(std::string(cheat.description), c.description.substr(0, c.descriptionLength));
        ASSERT_EQ(cheat.option_count, 1u);
        EXPECT_EQ(std::string(cheat.options[0].name), c.option.substr(0, c.optionLength));
    }
}

TEST(CheatEngine, TextWithoutSectionsHasNoRecords) {
    // Codes and keys before the first header belong to no cheat and are dropped. A header needs
    // both brackets on one line, in order, so "[" and "]\n[" open nothing.
    for (std::string const text : {"", "\xEF\xBB\xBF", "   \n\n", "80012340 0001\nDescription = x\n", "[", "]\n["}) {
        Parsed parsed(text);
        EXPECT_EQ(parsed.result, 1);
        EXPECT_EQ(parsed.set.count, 0u) << text;
    }
}

// Offsets count bytes of the parsed text. The first line is 13 characters and a line feed, so the
// second line starts at 14.
TEST(CheatEngine, OffsetsNamesAndOrder) {
    // Offsets:             0         1         2         3         4
    //                      0123456789012345678901234567890123456789012345
    std::string const text = "80012340 0001\n  [First]\nDescription = one\n[]\n[ Max ]  \n80012340 0001";
    Parsed parsed(text);
    ASSERT_EQ(parsed.set.count, 3u);
    EXPECT_STREQ(parsed[0].name, "First");
    EXPECT_EQ(parsed[0].start, 14u); // before the leading spaces
    // A record ends where the next header line begins, so consecutive records meet without a gap,
    // and the last one runs to the end of the text.
    EXPECT_EQ(parsed[0].end, text.find("[]"));
    EXPECT_STREQ(parsed[0].description, "one");
    // Empty brackets still open a section, with an empty name.
    EXPECT_STREQ(parsed[1].name, "");
    EXPECT_EQ(parsed[1].start, text.find("[]"));
    EXPECT_EQ(parsed[1].end, text.find("[ Max"));
    // White space inside the brackets is part of the name; only that outside them is ignored.
    EXPECT_STREQ(parsed[2].name, " Max ");
    EXPECT_EQ(parsed[2].start, text.find("[ Max"));
    EXPECT_EQ(parsed[2].end, text.size());
    EXPECT_EQ(parsed[2].reason, nullptr);
}

// Parses the same cheats once with plain line feeds and once with a byte order mark and CR LF.
// Apart from the offsets, the records must be identical.
TEST(CheatEngine, ByteOrderMarkAndCrLf) {
    std::string const lf = "[A]\nOption = x:3\nDescription = d \n80012340 00??\n\n[B]\nE0012340 01\n30012340 02\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string const bom = "\xEF\xBB\xBF" + crlf;

    Parsed plain(lf);
    Parsed windows(bom);
    ASSERT_EQ(plain.set.count, 2u);
    ASSERT_EQ(windows.set.count, 2u);
    // The three bytes of the mark belong to no section but still count in the offsets, so that
    // offsets index the text as it was passed in.
    EXPECT_EQ(windows[0].start, 3u);
    EXPECT_EQ(windows[1].start, bom.find("[B]"));
    EXPECT_EQ(windows[0].end, windows[1].start);
    EXPECT_EQ(windows[1].end, bom.size());
    for (std::size_t i = 0; i < 2; ++i) {
        duskmere_cheat a;
        duskmere_cheat b;
        // Copied as raw bytes because a plain struct assignment need not carry the padding over,
        // and memcmp below looks at the padding too.
        std::memcpy(&a, &plain[i], sizeof a);
        std::memcpy(&b, &windows[i], sizeof b);
        // The extra CR bytes and the mark shift the offsets, so they are blanked before the
        // comparison.
        a.start = b.start = a.end = b.end = 0;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i; // records are zero-filled, so padding matches
    }
    // The source line ends in "d " and, in the second text, a CR; both are trimmed.
    EXPECT_STREQ(windows[0].description, "d");

    // A byte order mark is only skipped at the very start.
    Parsed late("[A]\n\xEF\xBB\xBF[B]\n80012340 0001\n");
    // With the mark in front, the [B] line does not begin with a bracket. It stays in A as an
    // unreadable line, and the write after it is A's too.
    ASSERT_EQ(late.set.count, 1u);
    EXPECT_EQ(reasonOf(late[0]), notCode);
}

TEST(CheatEngine, IgnoredSectionsAreDropped) {
    std::string const text =
        "[A]\n80012340 0001\n[B]\n80012340 0001\nIgnore = TRUE\n[C]\nIgnore = true\nIgnore = no\n80012340 0001\n"
        "[D]\nIgnore = true\n";
    Parsed parsed(text);
    // B and D are dropped. C stays because its later "Ignore = no" overrides the earlier true, so
    // the decision can only be made at the end of a section.
    ASSERT_EQ(parsed.set.count, 2u);
    EXPECT_STREQ(parsed[0].name, "A");
    // The text of a dropped section is not added to its neighbour: A ends at [B], not at [C].
    EXPECT_EQ(parsed[0].end, text.find("[B]"));
    EXPECT_STREQ(parsed[1].name, "C");
    EXPECT_EQ(parsed[1].start, text.find("[C]"));
    EXPECT_EQ(parsed[1].end, text.find("[D]"));
}

// Sections found one by one, each parsed on its own into one reused set,
// must give the records of a whole-text parse byte for byte once their
// offsets are moved by the section's start; an ignored section gives none.
TEST(CheatEngine, SectionsParsedOneAtATimeGiveTheSameRecords) {
    using namespace std::string_literals;
    struct Case {
        char const* title;
        std::string text;
        // Larger than the number of records when a section is ignored: the row with six sections
        // gives records for A and B only.
        std::size_t sections; // ignored ones included
    };
    // The rows aim at places where finding sections and parsing them could disagree, such as
    // bracket-like lines inside a section or a slide left open at its end. The last row needs the
    // s suffix, since a string built from a bare literal would stop at the first NUL.
    Case const cases[] = {
        {"empty", "", 0},
        {"lines before any header only", "; x\n80012340 0001\nDescription = d\n[\n", 0},
        {"byte order mark, header first", "\xEF\xBB\xBF[A]\n80012340 0001\n[B]\n3001A000 01\n", 2},
        {"byte order mark, text before the header", "\xEF\xBB\xBF; hi\n80012340 0001\n[A]\n3001A000 01", 1},
        {"byte order mark and a header without line feed", "\xEF\xBB\xBF[A]", 1},
        {"white space around headers and CR LF", "\t [A] \r\n80012340 0001\r\n\v\f[B]\r\n\r\n  \r\n3001A000 01\r\n", 2},
        {"ignored first, in the middle, twice and last",
         "[I1]\nIgnore = true\n[A]\n80012340 0001\n[I2]\nIgnore=TRUE\n[I3]\nIgnore = true\n[B]\nIgnore = true\n"
         "Ignore = no\n3001A000 01\n[I4]\n3001A000 01\nIgnore = true\n",
         6},
        {"lines that only look like headers",
         "[A]\n[\n]\n[x\nx]\n# [B]\n; [C]\nDescription = [D]\n\xEF\xBB\xBF[E]\n80012340 0001\n[F]\n", 2},
        {"empty sections without a final line feed", "[]\n[]\n[]", 3},
        {"state never crosses a section", "[A]\n50000402 0001\nValue = 3\nType = x\n[B]\n80020000 0010\n", 2},
        {"NUL bytes", "[A]\n\0\n80012340 0001\n[\0]\n"s, 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        Parsed const whole(c.text);
        ASSERT_EQ(whole.result, 1);
        duskmere_cheat_set one{};
        std::size_t sections = 0;
        std::size_t records = 0;
        std::size_t start = 0;
        std::size_t end = 0;
        // Each call looks for the next section from the given offset on and returns zero when
        // there is none. Continuing from end walks through the text once.
        for (std::size_t from = 0; duskmere_cheats_section(c.text.data(), c.text.size(), from, &start, &end);
             from = end) {
            ++sections;
            // A section is never empty, as it contains at least its header. This also guarantees
            // that the loop advances.
            ASSERT_LT(start, end);
            // Resetting only the count keeps the allocation, so each parse writes over the
            // previous record. Bytes left over from a longer name or more codes would show up in
            // the memcmp.
            one.count = 0;
            ASSERT_EQ(duskmere_cheats_parse(c.text.data() + start, end - start, &one), 1);
            ASSERT_LE(one.count, 1u);
            // An ignored section parses without error but leaves no record, so it counts as a
            // section and is not compared.
            if (one.count == 0) continue;
            ASSERT_LT(records, whole.set.count);
            duskmere_cheat moved;
            std::memcpy(&moved, &one.cheats[0], sizeof moved);
            // Parsed alone, a section starts at 0. Adding its start gives the position in the
            // whole text, for example 3 for [A] right after a byte order mark.
            moved.start += start;
            moved.end += start;
            // The reason is compared as a pointer, so both parses must give the same string object
            // and not just equal text.
            EXPECT_EQ(std::memcmp(&moved, &whole[records], sizeof moved), 0) << "record " << records;
            ++records;
        }
        duskmere_cheats_free(&one);
        EXPECT_EQ(sections, c.sections);
        // Catches records that the whole-text parse has and no section produced; the loop alone
        // would not notice them.
        EXPECT_EQ(records, whole.set.count);
    }
}

TEST(CheatEngine, SetGrowsAndParsesAppend) {
    std::string text;
    for (int i = 0; i < 16; ++i) text += "[c" + std::to_string(i) + "]\n80012340 0001\n";
    duskmere_cheat_set set{};
    ASSERT_EQ(duskmere_cheats_parse(text.data(), text.size(), &set), 1);
    EXPECT_EQ(set.count, 16u);
    // Sixteen records fill the set exactly. The next one doubles the capacity to 32, which makes
    // the second parse below go through a reallocation.
    EXPECT_EQ(set.capacity, 16u);
    std::string const more = "[x]\n80012340 0001\n";
    ASSERT_EQ(duskmere_cheats_parse(more.data(), more.size(), &set), 1);
    EXPECT_EQ(set.count, 17u);
    EXPECT_EQ(set.capacity, 32u);
    EXPECT_STREQ(set.cheats[15].name, "c15");
    EXPECT_STREQ(set.cheats[16].name, "x");
    // Offsets refer to the text of the parse that made the record, so they start again at 0 for
    // appended text.
    EXPECT_EQ(set.cheats[16].start, 0u);
    // Records moved by the reallocation kept their contents.
    EXPECT_STREQ(set.cheats[3].name, "c3");
    EXPECT_EQ(set.cheats[3].codes[0].address, 0x80012340u);
    duskmere_cheats_free(&set);
    EXPECT_EQ(set.cheats, nullptr);
    EXPECT_EQ(set.count, 0u);
    EXPECT_EQ(set.capacity, 0u);
    duskmere_cheats_free(&set); // harmless again
}

TEST(CheatEngine, RefusesToGrowPastTheAddressSpace) {
    // A set so large that doubling it cannot be expressed in bytes: the parse
    // reports failure instead of wrapping around, and leaves the set alone.
    std::size_t const huge = SIZE_MAX / sizeof(duskmere_cheat);
    // Count equals capacity, so the very first record needs growth. With cheats null there is no
    // storage behind the counts, and the parse must give up before it touches a record.
    duskmere_cheat_set set{nullptr, huge, huge};
    std::string const text = "[A]\n80012340 0001\n";
    EXPECT_EQ(duskmere_cheats_parse(text.data(), text.size(), &set), 0);
    EXPECT_EQ(set.cheats, nullptr);
    EXPECT_EQ(set.count, huge);
    EXPECT_EQ(set.capacity, huge);
}

TEST(CheatEngine, StoresCodeFields) {
    // Four code lines give three codes, because the 50 line merges into the write after it. The
    // OptionRange line between them does not disturb the order.
    Parsed parsed("[A]\n50000A02 0003\n80054320 ?00?\nOptionRange = 0:10\nE3012345 ?F\n30012345 7?\n");
    ASSERT_EQ(parsed.set.count, 1u);
    ASSERT_EQ(parsed[0].code_count, 3u);
    auto const& slide = parsed[0].codes[0];
    EXPECT_EQ(slide.address, 0x80054320u);
    EXPECT_EQ(slide.type, 0x80);
    // Wildcard digits are stored as 0 in the value and as F in the mask: ?00? gives value 0000 and
    // mask F00F.
    EXPECT_EQ(slide.value, 0x0000);
    EXPECT_EQ(slide.mask, 0xF00F);
    EXPECT_EQ(slide.shift, 0);
    // The 50 line's digits are hexadecimal: 0A is ten repeats and 02 the address step. Its second
    // word is the value step.
    EXPECT_EQ(slide.count, 10);
    EXPECT_EQ(slide.address_step, 2);
    EXPECT_EQ(slide.value_step, 3);
    auto const& condition = parsed[0].codes[1];
    EXPECT_EQ(condition.type, 0xE3);
    EXPECT_EQ(condition.value, 0x0F);
    EXPECT_EQ(condition.mask, 0xF0);
    // The shift is the position of the lowest wildcard bit. For ?F that is bit 4, so a chosen 3
    // would become 30 and give 3F.
    EXPECT_EQ(condition.shift, 4);
    EXPECT_EQ(condition.count, 0);
    auto const& write = parsed[0].codes[2];
    EXPECT_EQ(write.type, 0x30);
    EXPECT_EQ(write.value, 0x70);
    EXPECT_EQ(write.mask, 0x0F);
}

// A range accepts both of its ends, options accept only their exact values and not the numbers
// between, and a cheat with nothing to choose accepts neither 0 nor 1.
TEST(CheatEngine, ChoiceValid) {
    Parsed parsed("[R]\nOptionRange = 3:9\n80012340 0001\n[O]\nOption = a:2\nOption = b:7\n80012340 0001\n"
                  "[N]\n80012340 0001\n");
    ASSERT_EQ(parsed.set.count, 3u);
    struct Case {
        std::size_t cheat;
        std::uint32_t value;
        int valid;
    };
    Case const cases[] = {{0, 2, 0}, {0, 3, 1}, {0, 9, 1}, {0, 10, 0}, {1, 2, 1},
                          {1, 7, 1}, {1, 3, 0}, {1, 0, 0}, {2, 0, 0},  {2, 1, 0}};
    for (auto const& c : cases)
        EXPECT_EQ(duskmere_cheat_choice_valid(&parsed[c.cheat], c.value), c.valid) << c.cheat << " " << c.value;
}

// Guest memory for applying: 2 MiB of main RAM and a log of every access.
namespace {

struct Guest {
    std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(0x200000, 0);
    // Only the write callbacks add entries, so the log shows the order and width of writes but not
    // which addresses a condition read.
    std::vector<std::string> log;
};
// The callbacks receive just an address and a value, with no context argument, so they find their
// RAM through this pointer. It has to be set before duskmere_cheat_apply runs.
Guest* guest = nullptr;

std::uint32_t offsetOf(std::uint32_t address) {
    EXPECT_GE(address, 0x80000000u);
    EXPECT_LT(address, 0x80200000u);
    // A failed EXPECT does not stop the test, so the mask brings a wrong address back into the
    // vector's range: 80200004 is reported and then treated as offset 4.
    return (address - 0x80000000u) & 0x1FFFFFu;
}
// No leading zeros and upper-case digits, so the value 0010 appears in the expected logs as "10".
std::string hex(std::uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", v);
    return buffer;
}
std::uint8_t read8(std::uint32_t address) { return guest->ram[offsetOf(address)]; }
std::uint16_t read16(std::uint32_t address) {
    auto const o = offsetOf(address);
    // Guest memory is little-endian: bytes 05 00 at 0x12340 read as 0005.
    return static_cast<std::uint16_t>(guest->ram[o] | guest->ram[o + 1] << 8);
}
void write8(std::uint32_t address, std::uint8_t value) {
    guest->ram[offsetOf(address)] = value;
    guest->log.push_back("8 " + hex(address) + "=" + hex(value));
}
// Stores two bytes but logs one entry, so a 16-bit write cannot be mistaken for two 8-bit ones.
void write16(std::uint32_t address, std::uint16_t value) {
    auto const o = offsetOf(address);
    guest->ram[o] = static_cast<std::uint8_t>(value);
    guest->ram[o + 1] = static_cast<std::uint8_t>(value >> 8);
    guest->log.push_back("16 " + hex(address) + "=" + hex(value));
}
// Filled by position, so the order must match the members of duskmere_cheat_memory.
duskmere_cheat_memory const memory{read8, read16, write8, write16};

// Applies the one cheat of `text` with RAM offset 0x12340 holding the
// halfword 0x0005 and the byte at 0x12350 holding 0x05.
std::vector<std::string> apply(std::string const& text, std::uint32_t chosen = 0) {
    // New RAM and an empty log for every call, so the result depends only on the text and the
    // chosen value.
    Guest g;
    g.ram[0x12340] = 0x05;
    g.ram[0x12350] = 0x05;
    guest = &g;
    Parsed parsed(text);
    EXPECT_EQ(parsed.set.count, 1u);
    // Returns by hand because ASSERT macros can only be used in functions that return void.
    if (parsed.set.count != 1) return {};
    // Parsed hands out const records, so the chosen value goes into a copy.
    duskmere_cheat cheat = parsed[0];
    // 0 keeps the default found by the parser, which means that 0 itself cannot be chosen through
    // this helper.
    if (chosen) cheat.value = chosen;
    duskmere_cheat_apply(&cheat, &memory);
    // The Guest is local, so the pointer is cleared before it goes away.
    guest = nullptr;
    return g.log;
}

} // namespace

TEST(CheatApply, Writes) {
    using Log = std::vector<std::string>;
    struct Case {
        char const* title;
        std::string text;
        std::uint32_t chosen;
        Log expected;
    };
    // A slide adds its steps after each write and the value wraps at the write's width: FF + 80 is
    // 17F, stored as 7F, and another 80 gives FF. A chosen number is shifted to the lowest
    // wildcard and then masked: 201 in ?0?0 becomes 2010, while 123 in 0? keeps only the 3. In a
    // slide the digits go in first and the steps are added afterwards, so 30 is followed by 40.
    Case const cases[] = {
        {"8 and 16 bits", "[A]\n30012345 7F\n80012346 BEEF\n", 0, {"8 80012345=7F", "16 80012346=BEEF"}},
        {"slide of four",
         "[A]\n50000402 0001\n80020000 0010\n",
         0,
         {"16 80020000=10", "16 80020002=11", "16 80020004=12", "16 80020006=13"}},
        {"8-bit slide keeps the low byte",
         "[A]\n50000301 0080\n30020000 FF\n",
         0,
         {"8 80020000=FF", "8 80020001=7F", "8 80020002=FF"}},
        {"16-bit slide wraps the value",
         "[A]\n50000200 0001\n80020000 FFFF\n",
         0,
         {"16 80020000=FFFF", "16 80020000=0"}},
        {"slide of one with odd step", "[A]\n50000103 0005\n80020000 0001\n", 0, {"16 80020000=1"}},
        {"wildcards take the chosen digits", "[A]\nOptionRange = 0:65535\n80020000 ??00\n", 0x2A, {"16 80020000=2A00"}},
        {"bits above the wildcards are lost", "[A]\nOptionRange = 0:65535\n30020000 0?\n", 0x123, {"8 80020000=3"}},
        {"split wildcards", "[A]\nOptionRange = 0:65535\n80020000 ?0?0\n", 0x201, {"16 80020000=2010"}},
        {"wildcard default", "[A]\nOption = x:0x7\nOption = y:9\n80020000 1?\n", 0, {"16 80020000=17"}},
        {"wildcard in a slide",
         "[A]\nOptionRange = 0:15\n50000202 0010\n80020000 00?0\n",
         3,
         {"16 80020000=30", "16 80020002=40"}},
        {"wildcard in a condition", "[A]\nOptionRange = 0:15\nE0012350 0?\n30020000 01\n", 5, {"8 80020000=1"}},
        {"wildcard in a false condition", "[A]\nOptionRange = 0:15\nE0012350 0?\n30020000 01\n", 6, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(apply(c.text, c.chosen), c.expected);
    }
}

TEST(CheatApply, EveryConditionType) {
    // The halfword at 0x12340 and the byte at 0x12350 both hold 5.
    struct Case {
        char const* type;
        // The memory value 5 stands on the left: type 2 holds when memory is less than this number
        // and type 3 when it is greater. Equality fails both.
        char const* compared;
        bool holds;
    };
    Case const cases[] = {
        {"0", "5", true}, {"0", "6", false}, {"1", "6", true}, {"1", "5", false},
        {"2", "6", true}, {"2", "5", false}, {"3", "4", true}, {"3", "5", false},
    };
    for (auto const& c : cases) {
        for (std::string const width : {"D", "E"}) {
            // D compares a halfword and E a byte, so each gets the address where apply() has put a
            // 5 of that width.
            std::string const address = width == "D" ? "012340" : "012350";
            std::string const text =
                "[A]\n" + width + c.type + address + " 000" + c.compared + "\n30020000 01\n30020001 02\n";
            SCOPED_TRACE(text);
            std::vector<std::string> expected;
            if (c.holds) expected.push_back("8 80020000=1");
            // The second write is expected in both cases, since a false condition skips only the
            // code right after it.
            expected.push_back("8 80020001=2");
            EXPECT_EQ(apply(text), expected);
        }
    }
    // Unsigned comparison: 0xFFFF is greater than 5, not less.
    EXPECT_EQ(apply("[A]\nD2012340 FFFF\n30020000 01\n"), std::vector<std::string>{"8 80020000=1"});
    // Taken as signed, FFFF would be -1, 5 would be greater and the write would appear in the log.
    EXPECT_EQ(apply("[A]\nD3012340 FFFF\n30020000 01\n"), std::vector<std::string>{});
}

TEST(CheatApply, FalseConditionSkipsExactlyOneCode) {
    using Log = std::vector<std::string>;
    // A whole slide counts as one code.
    EXPECT_EQ(apply("[A]\nD0012340 0009\n50000402 0001\n80020000 0010\n30020010 01\n"), Log{"8 80020010=1"});
    // So does another condition: the write after it runs unguarded.
    EXPECT_EQ(apply("[A]\nD0012340 0009\nD0012340 0005\n30020000 01\n30020001 02\n"),
              (Log{"8 80020000=1", "8 80020001=2"}));
    // Conditions chain: both must hold for the write.
    EXPECT_EQ(apply("[A]\nD0012340 0005\nE0012350 05\n30020000 01\n"), Log{"8 80020000=1"});
    // The first condition holds and lets the second one run; that one fails and skips the only
    // write, so the log stays empty.
    EXPECT_EQ(apply("[A]\nD0012340 0005\nE0012350 06\n30020000 01\n"), Log{});
    // A true condition before a slide runs the whole slide.
    EXPECT_EQ(apply("[A]\nD0012340 0005\n50000202 0001\n80020000 0010\n"), (Log{"16 80020000=10", "16 80020002=11"}));
}

// C linkage turns off C++ name mangling, so that the linker finds the function under its plain C
// name.
extern "C" int duskmere_test_apply_from_c(void);

// The function reports through its return value, and 0 is the result that counts as success.
TEST(CheatApply, FromPlainC) { EXPECT_EQ(duskmere_test_apply_from_c(), 0); }
