/*
 * Follows cheats from text to disk and back. Parsing turns a text into entries that remember their
 * place in it; loading picks the imported or the packaged file and then applies the saved choices;
 * saving writes the imported copy, the choices and the active file the game reads, in that order.
 * Tests that touch files work in a temporary folder of their own, so they share no state. Two
 * tests compare the catalogue's quicker ways with plain reference versions, and others feed the
 * active file back through the parser to see what the game would see.
 */
#include "cheats/catalogue.hpp"
#include "cheats/cheats.h"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace launcher;

namespace {

using test_files::put;
using test_files::slurp;
using test_files::TempDir;

fs::path fixture(char const* name) { return fs::path(DUSKMERE_CHEATS_FIXTURES) / name; }

// The message of what `f` throws, or "" when it returns.
std::string failure(std::function<void()> const& f) {
    // The message is copied into the returned string before the exception, which owns it, is gone.
    // Something thrown that is not a std::exception passes through and fails the test.
    try {
        f();
    } catch (std::exception const& e) {
        return e.what();
    }
    return "";
}

// Returns the first entry of that name, so it suits texts whose names are unique. The reference
// points into the entries and lasts only while that vector is left alone. A misspelt name throws
// instead of letting a test go on with the wrong cheat.
CheatEntry& named(Cheats& cheats, std::string const& name) {
    for (auto& entry : cheats.entries)
        if (entry.name == name) return entry;
    throw std::logic_error("no entry " + name);
}

// A cheat file of exactly `size` bytes: one usable cheat, then comment lines.
std::string cheatFileOfSize(std::size_t size) {
    std::string text = "[Big]\n3001A000 01\n";
    while (text.size() + 64 <= size) text += "; " + std::string(61, 'x') + "\n";
    text += "; " + std::string(size - text.size() - 3, 'y') + "\n";
    return text;
}

// Every field of an entry on one line, so that two parses compare with a
// readable difference.
std::string describe(CheatEntry const& entry) {
    std::ostringstream out;
    out << '[' << entry.name << "] notes=" << entry.notes << " reason=" << entry.reason << " enabled=" << entry.enabled
        << " span=" << entry.start << ".." << entry.end << " kind=" << entry.valueKind << " range=" << entry.minimum
        << ".." << entry.maximum << " value=" << entry.value << " options=";
    for (auto const& option : entry.options) out << option.name << ':' << option.value << ',';
    return out.str();
}

// One string for each entry, in file order, so that a missing, extra or moved cheat shows up as
// well as a changed field.
std::vector<std::string> describe(Cheats const& cheats) {
    std::vector<std::string> out;
    for (auto const& entry : cheats.entries) out.push_back(describe(entry));
    return out;
}

} // namespace

TEST(CheatCatalogue, ParseCopiesEveryField) {
    // Starts with the three bytes of a UTF-8 byte order mark. They stay in the text and count
    // towards positions, so the first section starts at 3.
    std::string const text = "\xEF\xBB\xBF[Level]\nDescription = Pick one\nOption = Low: 1\nOption = High:0x10\n"
                             "Value = 16\n8001A020 00??\n[Broken]\n80000000 FFFF\n";
    Cheats cheats = parseCheats(text);
    EXPECT_EQ(cheats.text, text);
    EXPECT_FALSE(cheats.imported);
    ASSERT_EQ(cheats.entries.size(), 2u);
    CheatEntry const& level = cheats.entries[0];
    EXPECT_EQ(level.name, "Level");
    EXPECT_EQ(level.notes, "Pick one");
    EXPECT_EQ(level.reason, "");
    EXPECT_FALSE(level.enabled);
    EXPECT_EQ(level.start, 3u);
    EXPECT_EQ(level.end, text.find("[Broken]"));
    // Kind 1 is a choice from named options; entries with an OptionRange have kind 2, and those
    // without a value 0.
    EXPECT_EQ(level.valueKind, 1u);
    ASSERT_EQ(level.options.size(), 2u);
    EXPECT_EQ(level.options[0].name, "Low");
    // Blanks around an option's value are dropped, and it may be decimal or hexadecimal: 0x10 is
    // read as 16.
    EXPECT_EQ(level.options[0].value, 1u);
    EXPECT_EQ(level.options[1].name, "High");
    EXPECT_EQ(level.options[1].value, 16u);
    EXPECT_EQ(level.value, 16u);
    CheatEntry const& broken = cheats.entries[1];
    // A cheat that cannot be used is still listed, with the reason to show, instead of being left
    // out or failing the parse.
    EXPECT_EQ(broken.reason, "Changes the BIOS kernel, which cannot be changed safely.");
    // The last section has no header after it, so it ends where the text ends.
    EXPECT_EQ(broken.end, text.size());
}

// The catalogue parses one section at a time; it must list exactly what a
// parse of the whole text lists.
TEST(CheatCatalogue, ParseMatchesTheWholeTextParse) {
    std::vector<fs::path> files{DUSKMERE_DEMO_CHEATS};
    for (char const* dir : {DUSKMERE_CHEATS_FIXTURES, DUSKMERE_CHEATS_CORPUS}) {
        // The count is taken for each folder, so an empty or wrong folder fails here even when the
        // other one supplies files.
        std::size_t const before = files.size();
        for (auto const& item : fs::directory_iterator(dir))
            if (item.is_regular_file() && item.path().filename().string()[0] != '.') files.push_back(item.path());
        EXPECT_GT(files.size(), before) << "no files in " << dir;
    }
    std::size_t entries = 0;
    for (auto const& file : files) {
        SCOPED_TRACE(file.string());
        std::string const text = slurp(file);
        Cheats const cheats = parseCheats(text);
        EXPECT_EQ(cheats.text, text);
        EXPECT_FALSE(cheats.imported);
        EXPECT_EQ(describe(cheats), describe(cheat_detail::parseWholeText(text)));
        entries += cheats.entries.size();
    }
    // Two empty lists compare equal, so without this the test could pass without having compared a
    // single cheat.
    EXPECT_GT(entries, 0u);
}

// 1 MiB of empty sections, the most a cheat file can hold, loads whole: no
// cheat is dropped and the last one ends at the end of the text.
TEST(CheatCatalogue, ParsesTheLargestNumberOfSections) {
    std::string text;
    while (text.size() + 3 <= 1048576) text += "[]\n";
    // 349525 sections of 3 bytes make 1048575; this line feed adds the missing byte and belongs to
    // the last section.
    text += '\n';
    ASSERT_EQ(text.size(), 1048576u);
    Cheats const cheats = parseCheats(text);
    ASSERT_EQ(cheats.entries.size(), 349525u);
    for (std::size_t i : {std::size_t{0}, std::size_t{4711}, cheats.entries.size() - 1}) {
        SCOPED_TRACE(i);
        // Section 4711 must span 14133 to 14136. Looking at the first, one in the middle and the
        // last is enough to show positions that drift.
        EXPECT_EQ(cheats.entries[i].start, 3 * i);
        EXPECT_EQ(cheats.entries[i].end, i + 1 < cheats.entries.size() ? 3 * i + 3 : text.size());
        EXPECT_EQ(cheats.entries[i].reason, "Has no codes.");
    }
}

TEST(CheatCatalogue, ReadRefusesWhatIsNotACheatFile) {
    TempDir dir;
    // A missing file is not an error here and reads as empty text, which lets loading go on
    // without it. importCheats reports the same thing as a failure.
    EXPECT_EQ(cheat_detail::read(dir.path / "missing.cht"), "");
    fs::create_directory(dir.path / "folder.cht");
    EXPECT_EQ(failure([&] { cheat_detail::read(dir.path / "folder.cht"); }),
              "Cannot read folder.cht: it is not a regular file");

    // Exactly 1 MiB is a cheat file; one byte more is not.
    std::string const limit = cheatFileOfSize(1048576);
    ASSERT_EQ(limit.size(), 1048576u);
    put(dir.path / "limit.cht", limit);
    EXPECT_EQ(cheat_detail::read(dir.path / "limit.cht"), limit);
    // The limit must hold for the whole import too, and the 1 MiB of text must arrive uncut.
    Cheats imported = importCheats(dir.path / "limit.cht");
    EXPECT_EQ(imported.entries.size(), 1u);
    EXPECT_EQ(imported.text.size(), 1048576u);
    put(dir.path / "over.cht", limit + "\n");
    std::string const tooLarge = "over.cht is larger than 1 MiB and is not a cheat file.";
    EXPECT_EQ(failure([&] { cheat_detail::read(dir.path / "over.cht"); }), tooLarge);
    EXPECT_EQ(failure([&] { importCheats(dir.path / "over.cht"); }), tooLarge);
}

TEST(CheatCatalogue, ReadFailsOnAnUnreadableFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir dir;
    put(dir.path / "locked.cht", "[A]\n3001A000 01\n");
    // Done after the file is written, since the test itself could not write to it afterwards.
    fs::permissions(dir.path / "locked.cht", fs::perms::none);
    EXPECT_EQ(failure([&] { cheat_detail::read(dir.path / "locked.cht"); }),
              "Cannot read locked.cht: Permission denied");
}

TEST(CheatCatalogue, ImportErrors) {
    TempDir dir;
    // The code line stands before any section header, so it makes no cheat and the import finds
    // nothing.
    put(dir.path / "comments.cht", "; nothing\n# here\n80012340 0001\n");
    put(dir.path / "unusable.cht", "[A]\n80000000 0001\n[B]\nType = Assembly\n[C]\n");
    fs::create_directory(dir.path / "folder.cht");
    EXPECT_EQ(failure([&] { importCheats(dir.path / "sub" / "missing.cht"); }), "Cannot find missing.cht");
    EXPECT_EQ(failure([&] { importCheats(dir.path / "comments.cht"); }), "No cheats found in comments.cht.");
    EXPECT_EQ(failure([&] { importCheats(dir.path / "folder.cht"); }),
              "Cannot read folder.cht: it is not a regular file");

    // An import needs at least one section but not a usable one: all three are listed, each with
    // its reason and none ticked.
    Cheats cheats = importCheats(dir.path / "unusable.cht");
    EXPECT_TRUE(cheats.imported);
    ASSERT_EQ(cheats.entries.size(), 3u);
    for (auto const& entry : cheats.entries) {
        EXPECT_FALSE(entry.reason.empty());
        EXPECT_FALSE(entry.enabled);
    }
}

TEST(CheatCatalogue, LoadPicksTheImportedCopyOrThePackagedFile) {
    TempDir dir;
    // Neither file: empty, not imported, no failure.
    Cheats none = loadCheats(dir.path);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_FALSE(none.imported);
    EXPECT_TRUE(none.text.empty());

    put(dir.path / bundledCheatsPath, "[Packaged]\n3001A000 01\n");
    // An imported copy of no bytes counts as none, so the packaged file is still used.
    put(dir.path / "build-release/cheats.cht", "");
    Cheats packaged = loadCheats(dir.path);
    EXPECT_FALSE(packaged.imported);
    ASSERT_EQ(packaged.entries.size(), 1u);
    EXPECT_EQ(packaged.entries[0].name, "Packaged");
    EXPECT_EQ(bundledCheats(dir.path).text, packaged.text);

    // An imported copy without sections still wins over the packaged file.
    put(dir.path / "build-release/cheats.cht", "; emptied by hand\n");
    Cheats emptyCopy = loadCheats(dir.path);
    EXPECT_TRUE(emptyCopy.imported);
    EXPECT_TRUE(emptyCopy.entries.empty());

    put(dir.path / "build-release/cheats.cht", "[Imported]\n3001A000 01\n");
    Cheats imported = loadCheats(dir.path);
    EXPECT_TRUE(imported.imported);
    ASSERT_EQ(imported.entries.size(), 1u);
    EXPECT_EQ(imported.entries[0].name, "Imported");

    // One byte over the limit. A bad imported copy must stop the load with a message, not give way
    // silently to the packaged cheats.
    put(dir.path / "build-release/cheats.cht", std::string(1048577, ';'));
    EXPECT_EQ(failure([&] { loadCheats(dir.path); }), "cheats.cht is larger than 1 MiB and is not a cheat file.");
}

TEST(CheatCatalogue, ChoicesTickCheatsAndSetValues) {
    std::string const text = "[Max HP]\nOptionRange = 1:9999\n8001A000 ????\n"
                             "[Max HP]\nOption = a:4\nOption = b:8\n8001A002 00??\n"
                             "[Level]\nOptionRange = 0:100\nValue = 50\n3001A004 ??\n"
                             "[Plain]\n3001A005 01\n"
                             "[Broken]\n80000000 0001\n";
    // Entries in order: Max HP (range), Max HP (options), Level, Plain, Broken.
    struct State {
        bool enabled;
        std::uint32_t value;
        // Comparing two vectors of states needs this operator on the element.
        bool operator==(State const&) const = default;
    };
    using States = std::vector<State>;
    // What parsing alone gives: a range starts at its minimum, 1, options at the first one, 4, and
    // a Value line sets 50. Cheats that take no value hold 0.
    States const untouched{{false, 1}, {false, 4}, {false, 50}, {false, 0}, {false, 0}};
    struct Case {
        char const* title;
        std::string choices;
        States expected;
    };
    // A line is a name, then perhaps a TAB and a value. The name ticks every usable cheat that
    // bears it; the value is judged by each of them alone. With 42 the range 1:9999 takes it,
    // while the options 4 and 8 do not and that cheat keeps 4. The first TAB ends the name, so
    // "abc", a TAB and "Level" are together one bad value.
    Case const cases[] = {
        {"no file", "", untouched},
        {"a name ticks every usable cheat of that name",
         "Max HP\n",
         {{true, 1}, {true, 4}, {false, 50}, {false, 0}, {false, 0}}},
        {"a value is taken where it may be chosen",
         "Max HP\t42\n",
         {{true, 42}, {true, 4}, {false, 50}, {false, 0}, {false, 0}}},
        {"a value both may take", "Max HP\t8\n", {{true, 8}, {true, 8}, {false, 50}, {false, 0}, {false, 0}}},
        {"unusable cheats are never ticked", "Broken\nBroken\t1\n", untouched},
        {"names match byte for byte",
         "plain\nPlain \nLevel\t\n",
         {{false, 1}, {false, 4}, {true, 50}, {false, 0}, {false, 0}}},
        {"CR LF", "Plain\r\nLevel\t7\r\n", {{false, 1}, {false, 4}, {true, 7}, {true, 0}, {false, 0}}},
        {"only one CR is dropped", "Plain\r\r\n", untouched},
        {"no value for a cheat without one",
         "Plain\t5\n",
         {{false, 1}, {false, 4}, {false, 50}, {true, 0}, {false, 0}}},
        {"digits before other text", "Level\t12abc\n", {{false, 1}, {false, 4}, {true, 12}, {false, 0}, {false, 0}}},
        {"white space and plus", "Level\t \t+9\n", {{false, 1}, {false, 4}, {true, 9}, {false, 0}, {false, 0}}},
        {"minus zero", "Level\t-0\n", {{false, 1}, {false, 4}, {true, 0}, {false, 0}, {false, 0}}},
        {"later lines win",
         "Level\t10\nLevel\t20\nLevel\n",
         {{false, 1}, {false, 4}, {true, 20}, {false, 0}, {false, 0}}},
        {"text after the value's tab",
         "Level\tabc\tLevel\n",
         {{false, 1}, {false, 4}, {true, 50}, {false, 0}, {false, 0}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        put(dir.path / bundledCheatsPath, text);
        // The case without choices writes no file at all, so it covers a missing file and not an
        // empty one.
        if (!c.choices.empty()) put(dir.path / "build-release/cheats_enabled.txt", c.choices);
        Cheats cheats = loadCheats(dir.path);
        ASSERT_EQ(cheats.entries.size(), 5u);
        States got;
        for (auto const& entry : cheats.entries) got.push_back({entry.enabled, entry.value});
        EXPECT_TRUE(got == c.expected);
    }

    // Values that are not numbers below 2^32 tick the cheat and keep its value.
    for (std::string const rest : {"abc", "", "-5", "+", "- 1", "4294967296", "18446744073709551616",
                                   "-18446744073709551615", "-4294967295", "101"}) {
        // Several of these would land inside Level's range of 0 to 100 if cut to 32 bits or
        // wrapped: 4294967296 would become 0 and -4294967295 would become 1. They must be refused
        // before any narrowing. 101 is a proper number and fails only because it is above the
        // range.
        SCOPED_TRACE(rest);
        TempDir dir;
        put(dir.path / bundledCheatsPath, text);
        put(dir.path / "build-release/cheats_enabled.txt", "Level\t" + rest + "\n");
        Cheats cheats = loadCheats(dir.path);
        EXPECT_TRUE(named(cheats, "Level").enabled);
        EXPECT_EQ(named(cheats, "Level").value, 50u);
    }
}

// Names a player's files really hold, and the near misses a choices file
// may carry: case, blanks, brackets, TABs and CRs inside, UTF-8 and bytes
// that are none, and the separator of groups.
std::vector<std::string> const oddNames = {
    "Max HP",
    "max hp",
    "MAX HP",
    "Max HP ",
    " Max HP",
    "Max  HP",
    "Stats\\Max HP",
    "Stats\\\\Max HP",
    "[Max HP]",
    "Max]HP",
    "Max[HP",
    "Max\tHP",
    "Max HP\r",
    "Épée infinie",
    "\xff\xfe broken UTF-8",
    "##hidden",
    "Max HP##2",
    "a",
    "A",
    "1",
    "=",
    "; not a comment",
    "Value = 3",
    std::string(127, 'n'),
};

// A catalogue whose names come from a small pool, so that most names are
// shared by many cheats: every third has no value, every third a range,
// every third options, and every seventh cannot be used.
Cheats sharedNameCatalogue(std::size_t count, std::mt19937& random) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += '[' + oddNames[random() % oddNames.size()] + "]\n";
        // Tested first, so an unusable cheat takes the place of whatever its turn would have
        // given: number 13 would otherwise have had a range.
        if (i % 7 == 6) {
            text += "80000000 0001\n"; // an odd address: the engine gives a reason
        } else if (i % 3 == 1) {
            auto const low = static_cast<unsigned>(random() % 50);
            // The upper bound is the lower one plus 0 to 49, so a range is never upside down,
            // though it may hold a single value.
            text += "OptionRange = " + std::to_string(low) + ':' + std::to_string(low + random() % 50) + "\n";
            text += "8001A000 ????\n";
        } else if (i % 3 == 2) {
            for (int k = 0; k < 3; ++k)
                text += "Option = o" + std::to_string(k) + ": " + std::to_string(random() % 60) + "\n";
            text += "8001A002 00??\n";
        } else {
            text += "3001A005 01\n";
        }
    }
    return parseCheats(std::move(text));
}

std::vector<std::string> choicesFor(std::size_t count, std::mt19937& random) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i) {
        // About one line in twenty names no cheat. The pool also has a name with a TAB inside; a
        // line with it is cut at that TAB and asks for "Max" instead.
        std::string line = random() % 20 == 0 ? std::string("no such cheat") : oddNames[random() % oddNames.size()];
        switch (random() % 6) {
        case 0:
            break;
        case 1:
            // Values run from 0 to 59, close to the ranges and options of the catalogue, so that
            // some cheats of a name accept one and others refuse it.
            line += '\t' + std::to_string(random() % 60);
            break;
        case 2:
            line += "\t+" + std::to_string(random() % 60) + "x";
            break;
        case 3:
            // Gives -0, which counts as 0, or -1, which is no valid value.
            line += "\t-" + std::to_string(random() % 2);
            break;
        case 4:
            line += "\t4294967296";
            break;
        default:
            line += '\t' + std::to_string(random() % 60) + '\r';
            break;
        }
        // May put a second CR after the one some lines already end with, of which only one is
        // dropped as part of the line end.
        if (random() % 10 == 0) line += '\r';
        lines.push_back(std::move(line));
    }
    return lines;
}

// Just the two fields that choices change, so that a comparison covers those and nothing else.
std::vector<std::pair<bool, std::uint32_t>> choicesOf(Cheats const& cheats) {
    std::vector<std::pair<bool, std::uint32_t>> out;
    for (auto const& entry : cheats.entries) out.emplace_back(entry.enabled, entry.value);
    return out;
}

TEST(CheatCatalogue, ChoicesMatchLineAfterLine) {
    // Many lines per name and many cheats per name: where a matching by name
    // could part from taking the lines one after another.
    std::mt19937 random(20261214);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // The seed is fixed and mt19937 gives the same numbers everywhere, so a failing round can
        // be repeated. At least one cheat is made, while the list of lines may be empty.
        Cheats const catalogue = sharedNameCatalogue(1 + random() % 600, random);
        auto const lines = choicesFor(random() % 800, random);
        Cheats byName = catalogue;
        cheat_detail::applyChoices(byName, lines);
        Cheats lineByLine = catalogue;
        // The slow and simple way serves as the reference. Both start from copies of one
        // catalogue, so a difference can only come from how the lines were applied.
        cheat_detail::applyChoicesLineByLine(lineByLine, lines);
        ASSERT_EQ(choicesOf(byName), choicesOf(lineByLine));
    }
}

TEST(CheatCatalogue, TensOfThousandsTickedSurviveASave) {
    // A TAB in a name cannot be written to a choices file, whose TAB starts
    // the value; the longest name leaves no room for the number.
    std::vector<std::string> names;
    for (auto const& name : oddNames)
        if (name.find('\t') == std::string::npos && name.size() < 100) names.push_back(name);
    constexpr std::size_t count = 24000; // as many as 1 MiB holds with these names
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // The number makes the name unique to its group of seven. It also follows a trailing blank
        // or CR from the pool, which then stands inside the name and not at its end.
        std::string const name = names[i / 7 % names.size()] + " #" + std::to_string(i / 7); // groups of seven
        if (i % 2 == 0)
            text += '[' + name + "]\nOptionRange = 0:99999\n8001A000 ????\n";
        else
            text += '[' + name + "]\n3001A005 01\n";
    }
    TempDir dir;
    put(dir.path / bundledCheatsPath, text);
    Cheats cheats = bundledCheats(dir.path);
    ASSERT_EQ(cheats.entries.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        cheats.entries[i].enabled = true;
        // Each value is the entry's own index, at most 23998 and so within 0:99999. This shows
        // later which line won.
        cheats.entries[i].value = cheats.entries[i].valueKind == 2 ? static_cast<std::uint32_t>(i) : 0;
    }
    saveCheats(dir.path, cheats);

    // Cheats sharing a name share their lines: the last line of the name
    // with a value wins for each of them.
    Cheats const loaded = loadCheats(dir.path);
    ASSERT_EQ(loaded.entries.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(loaded.entries[i].enabled) << i;
        if (loaded.entries[i].valueKind == 2) {
            // The winner is the last even index of the group, as only even entries have a range.
            // Entries 7 to 13 all load 12. The final group is cut short: it starts at 23996 and
            // would run to 24002, so the minimum holds it to 23999, and halving and doubling gives
            // 23998.
            ASSERT_EQ(loaded.entries[i].value, std::min(i / 7 * 7 + 6, count - 1) / 2 * 2) << i;
        }
    }
}

TEST(CheatCatalogue, SaveWritesTheExactFiles) {
    TempDir dir;
    Cheats cheats = importCheats(fixture("catalogue.cht"));
    ASSERT_EQ(cheats.entries.size(), 5u);
    named(cheats, "Stats\\Max HP").enabled = true;
    named(cheats, "Stats\\Max HP").value = 7;
    named(cheats, "Stats\\Gold").enabled = true;
    named(cheats, "Broken").enabled = true; // unusable: never saved as ticked
    named(cheats, "Level").enabled = true;
    named(cheats, "Level").value = 10;
    named(cheats, "Last").enabled = true;
    saveCheats(dir.path, cheats);

    EXPECT_EQ(slurp(dir.path / "build-release/cheats.cht"), slurp(fixture("catalogue.cht")));
    EXPECT_EQ(slurp(dir.path / "build-release/cheats_enabled.txt"), slurp(fixture("catalogue_enabled.txt")));
    std::string const active = slurp(dir.path / activeCheatsPath);
    EXPECT_EQ(active, slurp(fixture("catalogue_active.cht")));
    // No temporary file may stay behind once the save is done.
    EXPECT_FALSE(fs::exists(dir.path / "build-release/cheats.cht.tmp"));

    // The game reads the active file with the engine and must see the chosen values.
    duskmere_cheat_set set{};
    // The parse returns 1 on success. The set it fills must be freed, which happens below once the
    // checks are done.
    ASSERT_EQ(duskmere_cheats_parse(active.data(), active.size(), &set), 1);
    ASSERT_EQ(set.count, 4u);
    EXPECT_EQ(set.cheats[0].value, 7u);
    // Index 2 is Level because the unusable cheat has no section in the active file, leaving four
    // of the five.
    EXPECT_EQ(set.cheats[2].value, 10u);
    for (std::size_t i = 0; i < set.count; ++i) EXPECT_EQ(set.cheats[i].reason, nullptr) << i;
    duskmere_cheats_free(&set);

    // The next start finds the same choices.
    Cheats loaded = loadCheats(dir.path);
    EXPECT_TRUE(loaded.imported);
    ASSERT_EQ(loaded.entries.size(), cheats.entries.size());
    for (std::size_t i = 0; i < loaded.entries.size(); ++i) {
        SCOPED_TRACE(loaded.entries[i].name);
        // The unusable cheat is still ticked in memory but must come back unticked, so the
        // expected state takes its reason into account.
        EXPECT_EQ(loaded.entries[i].enabled, cheats.entries[i].enabled && cheats.entries[i].reason.empty());
        EXPECT_EQ(loaded.entries[i].value, cheats.entries[i].value);
    }
}

TEST(CheatCatalogue, ActiveSectionBytes) {
    struct Case {
        char const* title;
        std::string text;
        std::uint32_t value;
        std::string expected;
    };
    // A section without a value is copied as it stands, even with a Value line in it, gaining only
    // a missing final line feed. With a value, a new Value line goes right after the header and
    // the old ones are dropped in any letter case. Other lines keep their own line ends, while the
    // new one ends in a plain line feed.
    Case const cases[] = {
        {"no value, final line feed", "[A]\n3001A000 01\n", 0, "[A]\n3001A000 01\n"},
        {"no value, no final line feed", "[A]\n3001A000 01", 0, "[A]\n3001A000 01\n"},
        {"no value, copied unchanged", "[A]\r\nValue = 3\r\n3001A000 01\r\n\r\n", 0,
         "[A]\r\nValue = 3\r\n3001A000 01\r\n\r\n"},
        {"value, old Value lines dropped", "[A]\nValue = 3\nOptionRange = 1:9\nvalue=9\n3001A000 0?\n", 7,
         "[A]\nValue = 7\nOptionRange = 1:9\n3001A000 0?\n"},
        {"value, no final line feed", "[A]\nOptionRange = 1:9\n3001A000 0?", 7,
         "[A]\nValue = 7\nOptionRange = 1:9\n3001A000 0?\n"},
        {"value, CR kept on copied lines", "  [A]\r\nOptionRange = 1:9\r\n\r\n3001A000 0?\r\n", 7,
         "  [A]\r\nValue = 7\nOptionRange = 1:9\r\n\r\n3001A000 0?\r\n"},
        {"value, keys that only look alike", "[A]\nOptionRange = 1:9\nValues = 1\n# Value = 2\n3001A000 0?\n", 7,
         "[A]\nValue = 7\nOptionRange = 1:9\nValues = 1\n# Value = 2\n3001A000 0?\n"},
        // The engine trims vertical tabs and form feeds as white space too, so
        // such a line would otherwise override the chosen value in the game.
        {"value, every white space the engine trims", "[A]\nOptionRange = 1:9\n\vVALUE\f= 3\n3001A000 0?\n", 7,
         "[A]\nValue = 7\nOptionRange = 1:9\n3001A000 0?\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        Cheats cheats = parseCheats(c.text);
        ASSERT_EQ(cheats.entries.size(), 1u);
        // An unusable cheat would not be written, and the comparison below would then fail for a
        // reason that has nothing to do with the bytes.
        ASSERT_EQ(cheats.entries[0].reason, "");
        cheats.entries[0].enabled = true;
        cheats.entries[0].value = c.value;
        saveCheats(dir.path, cheats);
        std::string const active = slurp(dir.path / activeCheatsPath);
        EXPECT_EQ(active, c.expected);
        if (c.value) {
            // Parsing the result again shows that the written value is the one that counts, with
            // no other line overriding it.
            Cheats game = parseCheats(active);
            ASSERT_EQ(game.entries.size(), 1u);
            EXPECT_EQ(game.entries[0].value, c.value);
        }
    }
}

TEST(CheatCatalogue, SaveRemovesWhatIsNotNeeded) {
    TempDir dir;
    Cheats cheats = importCheats(fixture("catalogue.cht"));
    named(cheats, "Last").enabled = true;
    saveCheats(dir.path, cheats);
    ASSERT_TRUE(fs::exists(dir.path / "build-release/cheats.cht"));
    ASSERT_TRUE(fs::exists(dir.path / "build-release/cheats_enabled.txt"));
    ASSERT_TRUE(fs::exists(dir.path / activeCheatsPath));

    // Only an unusable cheat ticked: nothing to choose, nothing to apply.
    cheats = parseCheats(slurp(fixture("catalogue.cht")));
    named(cheats, "Broken").enabled = true;
    saveCheats(dir.path, cheats);
    EXPECT_FALSE(fs::exists(dir.path / "build-release/cheats.cht"));
    EXPECT_FALSE(fs::exists(dir.path / "build-release/cheats_enabled.txt"));
    EXPECT_FALSE(fs::exists(dir.path / activeCheatsPath));

    // Saving into a workspace that has no build-release yet removes nothing and fails nowhere.
    TempDir fresh;
    saveCheats(fresh.path, Cheats{});
    EXPECT_FALSE(fs::exists(fresh.path / "build-release"));
}

TEST(CheatCatalogue, SaveStopsAtTheFailingFile) {
    TempDir dir;
    // Imported, so the copy is written first; with nothing ticked, the save must then remove the
    // choices file and after it the active file.
    Cheats const nothingTicked = importCheats(fixture("catalogue.cht"));
    put(dir.path / activeCheatsPath, "old");
    // A directory that cannot be removed stands where the choices file goes.
    fs::create_directories(dir.path / "build-release/cheats_enabled.txt/inside");

    std::string const message = failure([&] { saveCheats(dir.path, nothingTicked); });
    // Only the start of the message is fixed. The rest is the system's own wording, so the test
    // just asks that there is some.
    std::string const prefix = "Cannot remove cheats_enabled.txt: ";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_GT(message.size(), prefix.size());
    // The file before it was written; the one after it was left alone.
    EXPECT_EQ(slurp(dir.path / "build-release/cheats.cht"), slurp(fixture("catalogue.cht")));
    // A save that went on would have removed this file, as no cheat is ticked.
    EXPECT_EQ(slurp(dir.path / activeCheatsPath), "old");
}

TEST(CheatCatalogue, RemoveFile) {
    TempDir dir;
    // Removing what is not there counts as done, even when the folder is missing too.
    cheat_detail::removeFile(dir.path / "missing.txt");
    cheat_detail::removeFile(dir.path / "no-folder" / "missing.txt");
    put(dir.path / "there.txt", "x");
    cheat_detail::removeFile(dir.path / "there.txt");
    EXPECT_FALSE(fs::exists(dir.path / "there.txt"));
    fs::create_directories(dir.path / "full" / "inside");
    // The wording comes from the standard library instead of being spelt out, as it may differ
    // between systems.
    std::error_code notEmpty = std::make_error_code(std::errc::directory_not_empty);
    EXPECT_EQ(failure([&] { cheat_detail::removeFile(dir.path / "full"); }),
              "Cannot remove full: " + notEmpty.message());
}
