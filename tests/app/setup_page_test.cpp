// The Disc setup page through ImGui: typing the paths, the install button
// and the argument list it hands to the setup action.
#include "app/setup_page.hpp"
#include "tests/actions/disc_images.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using launcher::PageContext;
using launcher::SetupForm;

namespace {

// Draws the page alone in a window. The harness runs the lambda for each frame and reads the
// members through `this`, so a test changes `context` or `check` between frames and sees the
// effect in the next one. The fixture must stay where it was made: a copy's harness would still
// draw the first one's members.
struct SetupFixture {
    PageContext context = launcher::makePageContext(1.0f);
    SetupForm form;
    // Not owned. Null draws the page without a checker, so a typed path alone enables the button.
    launcher::DiscCheckWorker* check = nullptr;
    // The argument list of the last press. It stays set over later frames until a test resets it.
    std::optional<std::vector<std::string>> started;
    uitest::Harness ui{[this] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("Content", nullptr, ImGuiWindowFlags_NoDecoration);
        // A frame without a press returns nothing and leaves `started` alone; assigning every
        // result would wipe the press on the next frame.
        if (auto arguments = launcher::drawSetupPage(context, form, nullptr, check)) started = std::move(arguments);
        ImGui::End();
    }};

    // Enter ends the edit. Nothing already in the field is cleared first, so this is for empty
    // fields; a test that replaces text selects it beforehand.
    void typeInto(char const* field, std::string const& text) {
        ui.click(field);
        ui.type(text);
        ui.press(ImGuiKey_Enter);
    }
};

} // namespace

TEST(SetupPage, InstallNeedsADiscPathAndPassesBiosOnlyWhenGiven) {
    SetupFixture f;
    f.ui.frame(2);
    EXPECT_TRUE(f.ui.item("Install game").disabled());
    // Clicking the dimmed button must hand out no arguments, which its look alone would not prove.
    f.ui.click("Install game");
    EXPECT_FALSE(f.started);

    f.typeInto("##Disc path", "/discs/Duskmere (USA).cue");
    EXPECT_FALSE(f.ui.item("Install game").disabled());
    f.ui.click("Install game");
    ASSERT_TRUE(f.started);
    // The path is one element, spaces and brackets included and without quotes, because this is an
    // argument list and not a shell line.
    EXPECT_EQ(*f.started, (std::vector<std::string>{"setup", "--disc", "/discs/Duskmere (USA).cue"}));

    // Without the reset, the next check for `started` would pass on the first press.
    f.started.reset();
    f.typeInto("##BIOS path", "/bios/scph1001.bin");
    f.ui.click("Install game");
    ASSERT_TRUE(f.started);
    // The disc path is still in the form from before, so the BIOS pair is added after it.
    EXPECT_EQ(*f.started, (std::vector<std::string>{"setup", "--disc", "/discs/Duskmere (USA).cue", "--bios",
                                                    "/bios/scph1001.bin"}));
}

TEST(SetupPage, ButtonReadsRebuildOnceTheBuildIsReady) {
    SetupFixture f;
    f.ui.frame();
    EXPECT_NE(f.ui.find("Install game"), nullptr);
    EXPECT_EQ(f.ui.find("Rebuild game"), nullptr);
    // The page reads this afresh for each frame, so one more frame is enough to swap the label.
    f.context.buildReady = true;
    f.ui.frame();
    EXPECT_EQ(f.ui.find("Install game"), nullptr);
    EXPECT_NE(f.ui.find("Rebuild game"), nullptr);
    for (char const* text : {"Disc setup", "Accepted images:", "  - Duskmere (USA), DUSK-04172",
                             "Leave blank to use bundled OpenBIOS. Existing saves are not removed.",
                             "Setup progress and detailed errors are recorded in launcher-actions.log."})
        EXPECT_TRUE(f.ui.shows(text)) << text;
}

namespace {

// Frames until the page shows `text`; false after a generous deadline.
bool framesUntilShown(SetupFixture& f, std::string const& text) {
    // A steady clock, so that setting the system time cannot shorten or stretch the wait.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // At least one frame is drawn before the deadline is looked at. The checker's answer may
    // arrive some frames after the path was typed, and the short sleep keeps the loop from
    // spinning meanwhile.
    do {
        f.ui.frame();
        if (f.ui.shows(text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace

TEST(SetupPage, ANamedDiscOrBiosGetsItsLineAndARefusalKeepsInstallDisabled) {
    disc_images::TempDir dir;
    // The boot line names DUSK_041.72, which the page later reports as DUSK-04172.
    std::string const good = disc_images::put(dir.path / "good.bin", disc_images::rawImage("cdrom:\\DUSK_041.72;1"));
    disc_images::put(dir.path / "empty.bin", "");
    // Far from the 512 KiB (524,288 bytes) the page asks for, so the size alone refuses it.
    std::string const bios = disc_images::put(dir.path / "bios.bin", std::string(1000, 'b'));
    // Setup runs in the workspace, so a relative path is looked for there.
    launcher::DiscCheckWorker worker(launcher::acceptedDisc, dir.path);
    // Made after the worker and so destroyed before it; the page never draws with a pointer to a
    // worker that is gone.
    SetupFixture f;
    f.check = &worker;
    f.ui.frame();

    f.typeInto("##Disc path", "empty.bin");
    ASSERT_TRUE(framesUntilShown(f, "This file is empty.")) << f.ui.text();
    EXPECT_TRUE(f.ui.item("Install game").disabled());
    // The reason is shown a second time as the cause for the dimmed button.
    EXPECT_TRUE(f.ui.shows("Setup cannot start: This file is empty."));
    f.ui.click("Install game");
    EXPECT_FALSE(f.started);

    // Pasted over the old path, as a whole.
    f.ui.click("##Disc path");
    // Selects the old text, so that typing replaces "empty.bin" and is not added to it.
    f.ui.press(ImGuiKey_A, true);
    f.ui.type(good);
    f.ui.press(ImGuiKey_Enter);
    ASSERT_TRUE(framesUntilShown(f, "Duskmere (USA), DUSK-04172: ready to install")) << f.ui.text();
    EXPECT_FALSE(f.ui.item("Install game").disabled());

    // A BIOS of the wrong size refuses too, and says why beside the button.
    f.typeInto("##BIOS path", bios);
    ASSERT_TRUE(framesUntilShown(f, "A console BIOS is 512 KiB; this file is 1,000 bytes.")) << f.ui.text();
    EXPECT_TRUE(f.ui.item("Install game").disabled());
    EXPECT_TRUE(f.ui.shows("Setup cannot start: A console BIOS is 512 KiB; this file is 1,000 bytes."));

    // Emptying the BIOS field takes its refusal away.
    f.ui.click("##BIOS path");
    f.ui.press(ImGuiKey_A, true);
    f.ui.press(ImGuiKey_Delete);
    f.ui.press(ImGuiKey_Enter);
    // No waiting here: an empty field has nothing to check, so plain frames must be enough to
    // clear the refusal.
    f.ui.frame(2);
    EXPECT_FALSE(f.ui.shows("A console BIOS is 512 KiB; this file is 1,000 bytes."));
    EXPECT_FALSE(f.ui.item("Install game").disabled());
    f.ui.click("Install game");
    ASSERT_TRUE(f.started);
    // The emptied field leaves no "--bios" behind, not even with an empty value.
    EXPECT_EQ(*f.started, (std::vector<std::string>{"setup", "--disc", good}));
}
