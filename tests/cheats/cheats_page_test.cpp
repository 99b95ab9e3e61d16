// The Cheats page through ImGui: what it says, how it groups and explains the
// cheats, and what a player's clicks and typing do to the store.
#include "cheats/cheats_page.hpp"
#include "tests/support/test_files.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using launcher::Cheats;
using launcher::PageContext;
using test_files::TempDir;

namespace {

namespace fs = std::filesystem;

constexpr char const* kernelReason = "Changes the BIOS kernel, which cannot be changed safely.";

// One cheat section; by default a single usable write.
std::string section(std::string const& name, std::string const& body = "8009C6E4 03E7\n") {
    // The body goes in as it stands, so it has to end with a newline; otherwise the next section's
    // header would join its last line when sections are strung together.
    return "[" + name + "]\n" + body;
}

std::string const kernelWrite = "80000100 0001\n";
// The question marks are the digits the chosen value fills in. Without a "Value =" line the entry
// starts at the range's minimum, here 1.
std::string const range = "OptionRange = 1:9999\n8009C6E4 ????\n";

// Draws the page alone, without the launcher around it. The page gets cheats, form, notice and
// dirty from here and writes its results back into them, so a test can set a state by hand, draw a
// frame and read the same members afterwards.
struct PageFixture {
    TempDir scratch;
    PageContext context = launcher::makePageContext(1.0f);
    Cheats cheats;
    launcher::SetupForm form;
    std::string notice;
    bool dirty = false;
    // Tall, so that every row of the table is drawn and can be found.
    uitest::Harness ui{[this] {
                           ImGui::SetNextWindowPos(ImVec2(0, 0));
                           ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
                           ImGui::Begin("Content", nullptr, ImGuiWindowFlags_NoDecoration);
                           launcher::drawCheatsPage(context, cheats, form, nullptr, scratch.path, notice, dirty);
                           ImGui::End();
                       },
                       960, 1600};

    // Without this the page greys its controls, and clicks would change nothing.
    PageFixture() { context.preferencesLoaded = true; }

    // Replaces the whole store, then draws two frames, because ImGui sizes some of its layout from
    // what the frame before measured and a click needs settled positions.
    void load(std::string text) {
        cheats = launcher::parseCheats(std::move(text));
        ui.frame(2);
    }

    // Loads TEXT with its first entry ticked, so that its value control
    // shows, and forgets the tick's own change.
    void loadTicked(std::string text) {
        // The first entry has to be usable: the box of an unusable one is disabled, so the tick
        // would not take and no value control would appear.
        load(std::move(text));
        tick(0);
        dirty = false;
    }

    // Rows count cheats from 0 and skip group rows, which have no check box. All boxes share the
    // label "##on", so the click goes by position, looked up afresh because rows can move. A
    // failed ASSERT leaves this method alone; the calling test carries on.
    void tick(std::size_t row) {
        auto const boxes = ui.findAll("##on");
        ASSERT_LT(row, boxes.size());
        ui.clickAt(boxes[row].centre());
    }

    // Types into the range field the way a player does, one key a frame.
    void typeValue(std::string const& text, ImGuiKey end = ImGuiKey_Enter) {
        // The click starts the edit and the last key settles it: Enter takes the number, Escape
        // drops it.
        ui.click("##value");
        ui.type(text);
        ui.press(end);
    }
};

// What the table's cells drew after its header, in order, one text each;
// a cell's check box shows as "[ ] " or "[x] " in front of the name.
std::vector<std::string> cells(std::string const& text) {
    std::vector<std::string> result;
    auto const header = text.find("| Cheat | Notes |");
    if (header == std::string::npos) return result;
    // 17 is the length of the header text searched for above, so reading starts just behind its
    // closing bar.
    std::istringstream in(text.substr(header + 17));
    for (std::string cell; std::getline(in, cell, '|');) {
        auto const first = cell.find_first_not_of(" \n");
        // Cells holding nothing but spaces and line breaks are left out, so a cheat without notes
        // gives one text and not two. A piece such as " [ ] Misc " comes out as "[ ] Misc".
        if (first == std::string::npos) continue;
        result.push_back(cell.substr(first, cell.find_last_not_of(" \n") - first + 1));
    }
    return result;
}

} // namespace

TEST(CheatsPage, TextsAndCountLine) {
    struct Case {
        char const* name;
        std::string text;
        char const* count; // null: the empty catalogue's text instead of a table
    };
    // A cheat counts as usable when the page can apply it. In the second case A is a plain write,
    // B touches the kernel and C is of type Assembly, which leaves 1 of 3.
    for (Case const& c : {
             Case{"all usable", section("A") + section("B"), "2 of 2 cheats can be used."},
             Case{"some unusable", section("A") + section("B", kernelWrite) + section("C", "Type = Assembly\n"),
                  "1 of 3 cheats can be used."},
             Case{"none usable", section("B", kernelWrite), "0 of 1 cheats can be used."},
             Case{"empty", "; no sections\n", nullptr},
         }) {
        SCOPED_TRACE(c.name);
        PageFixture f;
        f.load(c.text);
        EXPECT_TRUE(f.ui.shows("Cheats"));
        EXPECT_TRUE(f.ui.shows("Every published GameShark code for Duskmere (USA) is built in. Tick the ones to use; "
                               "they apply every frame during gameplay. You can also import your own DuckStation "
                               "cheat file (.cht)."))
            << f.ui.text();
        EXPECT_TRUE(f.ui.shows("Values a cheat holds, such as maximum stats, are written into your saves."));
        EXPECT_NE(f.ui.find("Import cheat file"), nullptr);
        if (c.count != nullptr) {
            EXPECT_TRUE(f.ui.shows(std::string(c.count) + " The others are listed with the reason they cannot."))
                << f.ui.text();
            EXPECT_FALSE(f.ui.shows("No cheats are available."));
            EXPECT_TRUE(f.ui.shows("| Cheat | Notes |")) << "the table's header";
        } else {
            EXPECT_TRUE(f.ui.shows("No cheats are available. Import a cheat file to add some."));
            EXPECT_FALSE(f.ui.shows("cheats can be used"));
            EXPECT_FALSE(f.ui.shows("| Cheat | Notes |")) << "no table";
        }
    }
}

TEST(CheatsPage, GroupRowsComeFromBackslashNames) {
    PageFixture f;
    // The last backslash divides group from name: "World\Doors\Open" gives group "World\Doors" and
    // name "Open". A group row is drawn where the group changes, not once per group, so Stats
    // comes back after Misc. "\Leading" has an empty group and gets no row, like a name without a
    // backslash.
    f.load(section("Stats\\Max HP") + section("Stats\\Max MP") + section("Misc") + section("Stats\\Max Gold") +
           section("World\\Doors\\Open") + section("World\\Doors\\Locked") + section("\\Leading") + section("Plain"));
    // Group rows carry the group alone; entry rows the shown name after
    // their check box.
    EXPECT_EQ(cells(f.ui.text()),
              (std::vector<std::string>{"Stats", "[ ] Max HP", "[ ] Max MP", "[ ] Misc", "Stats", "[ ] Max Gold",
                                        "World\\Doors", "[ ] Open", "[ ] Locked", "[ ] Leading", "[ ] Plain"}))
        << f.ui.text();
}

TEST(CheatsPage, UnusableEntriesAreDisabledAndExplained) {
    PageFixture f;
    f.load(section("Good", "Description = Does good things.\n8009C6E4 03E7\n") +
           section("Bad", "Description = Never shown.\n" + kernelWrite));
    // Even a flag set by hand does not make an unusable entry look ticked.
    f.cheats.entries[1].enabled = true;
    f.ui.frame();
    auto boxes = f.ui.findAll("##on");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(boxes[0].disabled());
    EXPECT_TRUE(boxes[1].disabled());
    EXPECT_FALSE(boxes[1].checked());
    EXPECT_TRUE(f.ui.shows("Does good things."));
    EXPECT_TRUE(f.ui.shows(kernelReason));
    EXPECT_FALSE(f.ui.shows("Never shown.")) << "the reason takes the notes' place";

    // A click on the disabled box must neither mark a change nor make the box look ticked.
    f.tick(1);
    EXPECT_FALSE(f.dirty);
    EXPECT_FALSE(f.ui.findAll("##on")[1].checked());
}

TEST(CheatsPage, TickingSetsDirtyAndClearingKeepsTheValue) {
    PageFixture f;
    f.load(section("Plain") + section("Max HP", range));
    EXPECT_EQ(f.ui.find("##value"), nullptr) << "no value control while unticked";

    f.tick(0);
    EXPECT_TRUE(f.cheats.entries[0].enabled);
    EXPECT_TRUE(f.dirty);
    EXPECT_TRUE(f.ui.findAll("##on")[0].checked());
    EXPECT_EQ(f.ui.find("##value"), nullptr) << "a cheat without a value has no control";

    // Cleared before each click, so that the next check proves this click set it and not an
    // earlier one.
    f.dirty = false;
    f.tick(1);
    EXPECT_TRUE(f.dirty);
    ASSERT_NE(f.ui.find("##value"), nullptr);
    EXPECT_TRUE(f.ui.shows("1 to 9999"));
    f.typeValue("77");
    EXPECT_EQ(f.cheats.entries[1].value, 77u);

    f.dirty = false;
    // Clearing the tick hides the control but leaves 77 in the entry, so ticking again brings the
    // number back instead of the minimum.
    f.tick(1);
    EXPECT_FALSE(f.cheats.entries[1].enabled);
    EXPECT_TRUE(f.dirty);
    EXPECT_EQ(f.ui.find("##value"), nullptr);
    EXPECT_EQ(f.cheats.entries[1].value, 77u);
    f.tick(1);
    EXPECT_TRUE(f.ui.shows("{ 77 }")) << f.ui.text();
}

TEST(CheatsPage, RangeFieldTakesOnlyNumbersWithinItsBounds) {
    struct Case {
        char const* name;
        char const* optionRange;
        char const* bounds;
        std::string typed;
        std::uint32_t value; // after the edit; the default is the range's minimum
    };
    // A number outside the bounds is dropped, not moved to the nearest bound: 10000 in 1:9999
    // leaves 1, not 9999. The field holds a signed 32-bit number, so bounds above 2147483647 are
    // shown as that.
    for (Case const& c : {
             Case{"inside", "1:9999", "1 to 9999", "250", 250},
             Case{"below", "1:9999", "1 to 9999", "0", 1},
             // Each prefix of 10000 lies inside the bounds: nothing may be
             // taken before the number is complete.
             Case{"above", "1:9999", "1 to 9999", "10000", 1},
             Case{"negative", "1:9999", "1 to 9999", "-5", 1},
             Case{"not a number", "1:9999", "1 to 9999", "abc", 1},
             Case{"largest the field holds", "0:0xFFFFFFFF", "0 to 2147483647", "2147483647", 2147483647},
             Case{"above the field", "0:0xFFFFFFFF", "0 to 2147483647", "2147483648", 0},
             // 2^32 + 7 must not wrap round to 7.
             Case{"far above the field", "0:0xFFFFFFFF", "0 to 2147483647", "4294967303", 0},
             Case{"minimum above the field", "3000000000:4000000000", "2147483647 to 2147483647", "2147483647",
                  3000000000u},
         }) {
        SCOPED_TRACE(c.name);
        PageFixture f;
        f.loadTicked(section("Max", std::string("OptionRange = ") + c.optionRange + "\n8009C6E4 ????\n"));
        EXPECT_TRUE(f.ui.shows(c.bounds)) << f.ui.text();
        // The range's minimum, since no Value line is given: 1, 0 or 3000000000 depending on the
        // case.
        std::uint32_t const before = f.cheats.entries[0].value;
        f.ui.click("##value");
        f.ui.type(c.typed);
        EXPECT_EQ(f.cheats.entries[0].value, before) << "nothing is taken while typing";
        f.ui.press(ImGuiKey_Enter);
        EXPECT_EQ(f.cheats.entries[0].value, c.value);
        // Only a changed value marks unsaved changes. In the last case the typed 2147483647 is
        // what the field already shows for 3000000000, so the stored number stays and dirty
        // remains false.
        EXPECT_EQ(f.dirty, c.value != before);
        f.ui.frame();
        // Mirrors the field's upper limit: a stored 3000000000 reads "{ 2147483647 }", while
        // smaller values read as they are.
        std::string const shown = "{ " + std::to_string(std::min<std::uint32_t>(c.value, 2147483647u)) + " }";
        EXPECT_TRUE(f.ui.shows(shown)) << "the field shows the stored value again\n" << f.ui.text();
    }
}

TEST(CheatsPage, RangeFieldEditsEndByLeavingTheFieldOrAreCancelled) {
    PageFixture f;
    f.loadTicked(section("Max", range) + section("Other"));

    f.typeValue("300", ImGuiKey_Escape);
    EXPECT_EQ(f.cheats.entries[0].value, 1u) << "Escape drops the edit";
    EXPECT_FALSE(f.dirty);

    f.ui.click("##value");
    f.ui.type("300");
    // The click lands on the second row's check box, which takes the focus from the field and so
    // ends the edit without Enter.
    f.ui.clickAt(f.ui.findAll("##on")[1].centre());
    EXPECT_EQ(f.cheats.entries[0].value, 300u) << "clicking elsewhere takes the number";
    EXPECT_TRUE(f.dirty);
}

TEST(CheatsPage, RangeStepButtonsStayWithinTheBounds) {
    PageFixture f;
    // Starting at the minimum, the three "+" clicks go 1, 2, 3, 3 and the three "-" clicks 3, 2,
    // 1, 1: the last click each way runs into a bound.
    f.loadTicked(section("Max", "OptionRange = 1:3\n8009C6E4 ????\n"));
    f.ui.click("+");
    EXPECT_EQ(f.cheats.entries[0].value, 2u);
    EXPECT_TRUE(f.dirty);
    f.ui.click("+");
    f.ui.click("+");
    EXPECT_EQ(f.cheats.entries[0].value, 3u);
    f.ui.click("-");
    f.ui.click("-");
    f.ui.click("-");
    EXPECT_EQ(f.cheats.entries[0].value, 1u);
}

TEST(CheatsPage, OptionComboShowsTheMatchingOptionAndTakesAChoice) {
    std::string const options = "Option = Low: 1\nOption = High: 10\nOption = Also high: 10\n8009C6E4 00??\n";
    PageFixture f;
    // Value = 10 fits both High and Also high. The face has to name one of them, and the later one
    // in the file wins.
    f.loadTicked(section("Level", options + "Value = 10\n"));
    EXPECT_TRUE(f.ui.shows("Also high")) << "the last option with the value names it\n" << f.ui.text();
    EXPECT_FALSE(f.ui.shows("Low"));

    f.ui.choose("##value", "Low");
    EXPECT_EQ(f.cheats.entries[0].value, 1u);
    EXPECT_TRUE(f.dirty);
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("Low"));

    f.dirty = false;
    f.ui.choose("##value", "Low");
    EXPECT_TRUE(f.dirty) << "a choice marks a change, also of the option already shown";

    // 7 belongs to no option, so the face has no name to show. The entry is still usable, and
    // choosing from the list gives it a listed value again.
    f.cheats.entries[0].value = 7;
    f.ui.frame();
    for (char const* name : {"Low", "High", "Also high"}) EXPECT_FALSE(f.ui.shows(name)) << "an empty face";
    f.ui.choose("##value", "High");
    EXPECT_EQ(f.cheats.entries[0].value, 10u);
}

// Option names are the file's text: ImGui's "##" label syntax must not cut
// them short, in the face or in the list.
TEST(CheatsPage, OptionNamesWithHashesShowWhole) {
    std::string const options = "Option = Slot ##1: 1\nOption = Slot ##2: 2\nOption = Plain: 3\n8009C6E4 00??\n";
    PageFixture f;
    f.loadTicked(section("Level", options + "Value = 1\n"));
    EXPECT_TRUE(f.ui.shows("Slot ##1")) << f.ui.text();

    f.ui.click("##value");
    // The open list needs some frames before its rows can be found and clicked.
    f.ui.frame(3);
    EXPECT_TRUE(f.ui.shows("Slot ##2")) << f.ui.text();
    // The two hashed names are drawn as text over an item labelled "##option"; Plain has no hashes
    // and is not among them. The second item is therefore Slot ##2, whose value is 2.
    std::vector<uitest::Item> const entries = f.ui.findAll("##option");
    ASSERT_EQ(entries.size(), 2u) << "one item under each hashed name";
    f.ui.clickAt(entries[1].centre());
    f.ui.frame();
    EXPECT_EQ(f.cheats.entries[0].value, 2u);
    EXPECT_TRUE(f.dirty);
    EXPECT_TRUE(f.ui.shows("Slot ##2")) << f.ui.text();
    EXPECT_FALSE(f.ui.shows("Slot ##1")) << f.ui.text();
}

TEST(CheatsPage, UseBuiltInCheatsOnlyForAnImportedCatalogue) {
    PageFixture f;
    // The button reads this file from the scratch folder when it is clicked, so it has to be there
    // by then.
    test_files::put(f.scratch.path / launcher::bundledCheatsPath, section("Packaged A") + section("Packaged B"));
    f.load(section("Mine"));
    EXPECT_EQ(f.ui.find("Use built-in cheats"), nullptr) << "the packaged file is already in use";

    // Set by hand, as parseCheats leaves it false and no import runs here. The button depends on
    // this flag alone, not on where the entries came from.
    f.cheats.imported = true;
    f.cheats.entries[0].enabled = true;
    f.ui.frame();
    f.ui.click("Use built-in cheats");
    EXPECT_TRUE(f.dirty);
    EXPECT_FALSE(f.cheats.imported);
    ASSERT_EQ(f.cheats.entries.size(), 2u);
    EXPECT_EQ(f.cheats.entries[0].name, "Packaged A");
    // The packaged entries replace the imported ones completely, so the tick set above does not
    // carry over.
    EXPECT_FALSE(f.cheats.entries[0].enabled);
    f.ui.frame();
    EXPECT_EQ(f.ui.find("Use built-in cheats"), nullptr);
}

TEST(CheatsPage, FailedBuiltInCheatsKeepTheStoreAndSayWhy) {
    PageFixture f;
    // One byte over 1 MiB, so reading the packaged file fails. The error goes into notice, and the
    // entries and the imported flag must stay as they were, or the player would lose the imported
    // catalogue.
    test_files::put(f.scratch.path / launcher::bundledCheatsPath, std::string(1048577, ';'));
    f.load(section("Mine"));
    f.cheats.imported = true;
    f.ui.frame();
    f.ui.click("Use built-in cheats");
    EXPECT_EQ(f.notice, "DUSK-04172.cht is larger than 1 MiB and is not a cheat file.");
    EXPECT_FALSE(f.dirty);
    EXPECT_TRUE(f.cheats.imported);
    ASSERT_EQ(f.cheats.entries.size(), 1u);
    EXPECT_EQ(f.cheats.entries[0].name, "Mine");
}

TEST(CheatsPage, EveryControlIsGreyedAfterAFailedPreferencesLoad) {
    PageFixture f;
    // Undoes what the fixture's constructor set; it has to happen before load, which draws the
    // first frames.
    f.context.preferencesLoaded = false;
    f.load(section("Max", range) + section("Level", "Option = Low: 1\n8009C6E4 00??\n") + section("Plain"));
    f.cheats.imported = true;
    // The boxes cannot be clicked in this state, so the ticks are set directly. They bring up the
    // range field with its step buttons and the option combo, which the checks below need.
    f.cheats.entries[0].enabled = true;
    f.cheats.entries[1].enabled = true;
    f.ui.frame();
    // Proves that the controls are there first; the loop after it would also pass for a control
    // that was never drawn.
    for (char const* label : {"Import cheat file", "Use built-in cheats", "##on", "##value", "+", "-"})
        ASSERT_NE(f.ui.find(label), nullptr) << label;
    for (uitest::Item const& item : f.ui.items()) {
        if (item.label == "Content") continue; // the window, not a control
        EXPECT_TRUE(item.disabled()) << item.label;
    }

    // Tries one control of each kind that would change the store or open a dialog. Row 2 is Plain,
    // the one entry left unticked; a working import button would have raised openDialogs.
    f.tick(2);
    f.ui.click("+");
    f.ui.click("Use built-in cheats");
    f.ui.click("Import cheat file");
    EXPECT_FALSE(f.dirty);
    EXPECT_FALSE(f.cheats.entries[2].enabled);
    EXPECT_EQ(f.cheats.entries[0].value, 1u);
    EXPECT_TRUE(f.cheats.imported);
    EXPECT_EQ(f.form.openDialogs, 0);
}

// The face keeps the combo's narrow width; a name it cuts reads whole in a
// tooltip, and the list is as wide as its widest option.
TEST(CheatsPage, ALongOptionNameReadsWholeInItsTooltipAndList) {
    std::string const name = "The Sunken Chapel beneath the Drowned Abbey";
    std::string const options = "Option = " + name + ": 1\nOption = Short: 2\n8009C6E4 00??\n";
    PageFixture f;
    f.loadTicked(section("Warp", options + "Value = 1\n"));
    uitest::Item const face = f.ui.item("##value");
    // If the face were wide enough for the name, nothing would be cut and the tooltip check would
    // prove nothing.
    ASSERT_LT(face.rect.GetWidth(), ImGui::CalcTextSize(name.c_str()).x) << "the face is narrower than the name";
    f.ui.moveMouse(face.centre());
    f.ui.frame(60); // the tooltip waits for the mouse to rest
    bool tooltip = false;
    // ImGui keeps windows from earlier frames in this list, so Active picks those drawn now. The
    // width check tells a tooltip with the whole name from one with a cut name.
    for (ImGuiWindow const* window : ImGui::GetCurrentContext()->Windows)
        if (window->Active && (window->Flags & ImGuiWindowFlags_Tooltip) != 0 &&
            window->ContentSize.x >= ImGui::CalcTextSize(name.c_str()).x)
            tooltip = true;
    EXPECT_TRUE(tooltip) << "a tooltip as wide as the whole name";
    EXPECT_TRUE(f.ui.shows(name)) << f.ui.text();

    f.ui.click("##value");
    f.ui.frame(2);
    // An opened combo list takes the focus, so with no modal popup in front NavWindow is the list.
    // Its content width shows whether the longest option fits, whatever the width of the face.
    ImGuiWindow const* const list = ImGui::GetTopMostPopupModal() ? nullptr : ImGui::GetCurrentContext()->NavWindow;
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->ContentSize.x, ImGui::CalcTextSize(name.c_str()).x) << "the open list fits the name";
}
