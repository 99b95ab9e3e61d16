/*
 * Checks how input.ini is read and rewritten, from the section and key of a single line up to
 * whole files that are loaded, saved and loaded again. Most file cases start from a fresh
 * Workspace, hand saveBindings a full set of bindings and compare the bytes on disk, because a
 * save has to leave a player's comments, spacing and other sections as they were. What
 * loadBindings then returns must equal what was saved. The last cases feed values and files that
 * have to be refused with the disk left alone.
 */
#include "input/bindings.hpp"

#include "workspace.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace launcher;
using input_test::fixture;
using input_test::Workspace;

namespace {

// Bindings are saved and compared as a whole set, so a case lists only the slots that differ and
// the rest stand at their defaults; with({}) is the plain defaults.
Bindings with(std::initializer_list<std::pair<std::size_t, std::string>> changes) {
    Bindings b = defaultBindings();
    for (auto const& [slot, value] : changes) b.buttons[slot] = value;
    return b;
}

// Indices into Bindings::buttons, in the same order as bindingKeys and bindingLabels: slot 15 is
// "select" in the file and slot 11 is labelled "R2".
constexpr std::size_t up = 0, down = 1, cross = 4, circle = 5, square = 6, r2 = 11, selectButton = 15;

} // namespace

TEST(BindingLines, SectionAndKeyOfALine) {
    struct Case {
        std::string line;
        std::string sectionAfter; // with "before" in effect
        int key;
    };
    // "[]" is a complete header that names an empty section, while "[" and "[mapping" lack the
    // closing bracket and leave the section in effect. In "up ; = dpup" the comment starts before
    // the equals sign, so no entry remains. "[up=x]" is a header despite its equals sign.
    Case const cases[] = {
        {"[mapping]", "mapping", -1},
        {"  [ MaPPing ]\r", "mapping", -1},
        {"[mapping] ; ours", "mapping", -1},
        {"[]", "", -1},
        {"[", "before", -1},
        {"; [mapping]", "before", -1},
        {"# [mapping]", "before", -1},
        {"[mapping", "before", -1},
        {"up = dpup", "before", 0},
        {"\tSELECT\t=\tback\r", "before", 15},
        {"R2=x ; comment", "before", 11},
        {"up", "before", -1},
        {"; up = dpup", "before", -1},
        {"up ; = dpup", "before", -1},
        {"upper = a", "before", -1},
        {"= a", "before", -1},
        {"[up=x]", "up=x", -1},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(binding_detail::section(c.line, "before"), c.sectionAfter) << c.line;
        EXPECT_EQ(binding_detail::keyIndex(c.line), c.key) << c.line;
    }
}

TEST(Bindings, TablesAgreeWithTheDefaults) {
    auto const b = defaultBindings();
    EXPECT_EQ(b.buttons[up], "dpup");
    EXPECT_EQ(b.buttons[selectButton], "back");
    EXPECT_STREQ(bindingKeys[selectButton], "select");
    EXPECT_STREQ(bindingLabels[r2], "R2");
    EXPECT_STREQ(bindingSources.back(), "");
    // Every default must be one of the offered sources, or the page would
    // show the defaults with no selected entry.
    for (auto const& value : b.buttons)
        EXPECT_NE(std::find_if(bindingSources.begin(), bindingSources.end(), [&](char const* s) { return value == s; }),
                  bindingSources.end())
            << value;
}

TEST(Bindings, MissingFileLoadsDefaultsAndSavesABareSection) {
    Workspace ws;
    EXPECT_EQ(loadBindings(ws.path), defaultBindings());
    // Nothing differs from what a missing file already loads as, so no entry is written, only the
    // header. The .tmp file must be gone once the save returns.
    saveBindings(ws.path, defaultBindings());
    EXPECT_EQ(ws.read("input.ini"), "[mapping]\n");
    EXPECT_FALSE(std::filesystem::exists(ws.file("input.ini.tmp")));
}

TEST(Bindings, LoadsOnlyTheMappingSectionLastEntryWinning) {
    Workspace ws;
    ws.put("input.ini", fixture("input_mixed.ini"));
    auto const loaded = loadBindings(ws.path);
    EXPECT_EQ(loaded, with({{cross, "rightshoulder"}}));
    EXPECT_EQ(loaded.buttons[up], "dpup");     // comment cut off, CR trimmed
    EXPECT_EQ(loaded.buttons[down], "dpdown"); // entry before the first header
    EXPECT_EQ(loaded.buttons[square], "x");    // entry of the device section
}

TEST(Bindings, SaveTouchesOnlyChangedEntriesOfAPlayersFile) {
    Workspace ws;
    ws.put("input.ini", fixture("input_mixed.ini"));
    // circle stays, select goes back to a default it already had, so neither
    // line may move; square becomes unbound and r2 is new.
    saveBindings(ws.path, with({{up, "lefty-"}, {cross, "a"}, {square, ""}, {r2, "righty+"}}));
    EXPECT_EQ(ws.read("input.ini"), fixture("input_mixed.saved.ini"));

    // The bytes alone do not show that the edited file still means the same, so it is read once
    // more and compared in all slots.
    auto const reread = loadBindings(ws.path);
    EXPECT_EQ(reread, with({{up, "lefty-"}, {cross, "a"}, {square, ""}, {r2, "righty+"}}));
}

TEST(Bindings, SaveAddsTheSectionAfterALastLineThatIsNotBlank) {
    Workspace ws;
    ws.put("input.ini", fixture("input_no_mapping.ini"));
    saveBindings(ws.path, with({{up, "lefty-"}, {square, ""}}));
    EXPECT_EQ(ws.read("input.ini"), fixture("input_no_mapping.saved.ini"));
}

TEST(Bindings, SaveEditsByExample) {
    struct Case {
        char const* name;
        std::string before;
        Bindings saved;
        std::string after;
    };
    // What a slot reads as before the save decides its line. In "hand edit set back to memory" the
    // file says dpdown and the saved value is dpup, so the line is rewritten although dpup is the
    // default. In "two mapping sections" up already reads a and stays, while down is new and goes
    // to the end of the last mapping section, after its blank line and before [y].
    Case const cases[] = {
        {"blank last line gets no second blank", "[other]\nx = 1\n\n", with({{up, "a"}}),
         "[other]\nx = 1\n\n[mapping]\nup = a\n"},
        {"line of blanks counts as not empty", "[other]\n  ", with({{up, "a"}}), "[other]\n  \n\n[mapping]\nup = a\n"},
        {"empty file", "", with({{circle, "x"}}), "[mapping]\ncircle = x\n"},
        {"mapping last: new entries at the end", "[mapping]\nup = a\n; end\n", with({{up, "a"}, {down, "b"}}),
         "[mapping]\nup = a\n; end\ndown = b\n"},
        {"two mapping sections: after the last one", "[mapping]\nup = a\n[x]\n[MAPPING]\n\n[y]\nk = v\n",
         with({{up, "a"}, {down, "b"}}), "[mapping]\nup = a\n[x]\n[MAPPING]\n\ndown = b\n[y]\nk = v\n"},
        {"repeated key in both sections rewritten", "[mapping]\nup = a\n[x]\n[mapping]\nup = b\n", with({{up, "c"}}),
         "[mapping]\nup = c\n[x]\n[mapping]\nup = c\n"},
        {"hand edit set back to memory", "[mapping]\nup = dpdown\n", with({}), "[mapping]\nup = dpup\n"},
        {"comment after '#' kept", "[mapping]\nup=dpup#pad\n", with({{up, "a"}}), "[mapping]\nup= a #pad\n"},
        {"value case kept", "[mapping]\n", with({{up, "DpUp"}}), "[mapping]\nup = DpUp\n"},
        {"unbound to default rewrites the empty line", "[mapping]\nup =\n", with({}), "[mapping]\nup = dpup\n"},
        {"nothing changed writes the same bytes", "; c\r\n[mapping]\r\nup = a\r\n", with({{up, "a"}}),
         "; c\r\n[mapping]\r\nup = a\r\n"},
    };
    for (auto const& c : cases) {
        Workspace ws;
        ws.put("input.ini", c.before);
        saveBindings(ws.path, c.saved);
        EXPECT_EQ(ws.read("input.ini"), c.after) << c.name;
        EXPECT_EQ(loadBindings(ws.path), c.saved) << c.name;
    }
}

// A key missing from the file loads as its default, here "back", so an unbound slot needs a line
// of its own with an empty value.
TEST(Bindings, UnboundSlotIsWrittenWithAnEmptyValueAndReadsBackUnbound) {
    Workspace ws;
    saveBindings(ws.path, with({{selectButton, ""}}));
    EXPECT_EQ(ws.read("input.ini"), "[mapping]\nselect = \n");
    EXPECT_EQ(loadBindings(ws.path).buttons[selectButton], "");
}

TEST(Bindings, ValuesThatCannotBeReadBackAreRefusedBeforeAnyWrite) {
    // A line break would split the entry, and ';' or '#' would cut the value off as a comment.
    for (std::string bad : {"a\rb", "a\nb", "a;b", "#"}) {
        Workspace ws;
        ws.put("input.ini", fixture("input_mixed.ini"));
        try {
            saveBindings(ws.path, with({{r2, bad}}));
            ADD_FAILURE() << "accepted " << bad;
        } catch (std::invalid_argument const& e) {
            EXPECT_STREQ(e.what(), "Invalid controller binding value");
        }
        EXPECT_EQ(ws.read("input.ini"), fixture("input_mixed.ini"));
    }
    // With no file to begin with, a refused save must not leave a new one behind.
    Workspace empty;
    EXPECT_THROW(saveBindings(empty.path, with({{up, "x\r"}})), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(empty.file("input.ini")));
}

TEST(Bindings, UnreadableFileFailsLoadAndSaveByItsName) {
    Workspace ws;
    std::filesystem::create_directories(ws.file("input.ini"));
    // The unary plus turns each lambda into a plain function pointer; without it the two would
    // have different types and could not share one initializer list.
    for (auto const& attempt : {+[](Workspace const& w) { (void)loadBindings(w.path); },
                                +[](Workspace const& w) { saveBindings(w.path, defaultBindings()); }}) {
        try {
            attempt(ws);
            ADD_FAILURE() << "a directory read as input.ini";
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "Cannot read input.ini: it is not a regular file");
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(ws.file("input.ini")));
}
