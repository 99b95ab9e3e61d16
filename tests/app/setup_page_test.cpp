// The Disc setup page through ImGui: typing the paths, the install button
// and the argument list it hands to the setup action.
#include "app/setup_page.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <optional>

using launcher::PageContext;
using launcher::SetupForm;

namespace {

struct SetupFixture {
    PageContext context = launcher::makePageContext(1.0f);
    SetupForm form;
    std::optional<std::vector<std::string>> started;
    uitest::Harness ui{[this] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("Content", nullptr, ImGuiWindowFlags_NoDecoration);
        if (auto arguments = launcher::drawSetupPage(context, form, nullptr)) started = std::move(arguments);
        ImGui::End();
    }};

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
    f.ui.click("Install game");
    EXPECT_FALSE(f.started);

    f.typeInto("##Disc path", "/discs/Duskmere (USA).cue");
    EXPECT_FALSE(f.ui.item("Install game").disabled());
    f.ui.click("Install game");
    ASSERT_TRUE(f.started);
    EXPECT_EQ(*f.started, (std::vector<std::string>{"setup", "--disc", "/discs/Duskmere (USA).cue"}));

    f.started.reset();
    f.typeInto("##BIOS path", "/bios/scph1001.bin");
    f.ui.click("Install game");
    ASSERT_TRUE(f.started);
    EXPECT_EQ(*f.started, (std::vector<std::string>{"setup", "--disc", "/discs/Duskmere (USA).cue", "--bios",
                                                    "/bios/scph1001.bin"}));
}

TEST(SetupPage, ButtonReadsRebuildOnceTheBuildIsReady) {
    SetupFixture f;
    f.ui.frame();
    EXPECT_NE(f.ui.find("Install game"), nullptr);
    EXPECT_EQ(f.ui.find("Rebuild game"), nullptr);
    f.context.buildReady = true;
    f.ui.frame();
    EXPECT_EQ(f.ui.find("Install game"), nullptr);
    EXPECT_NE(f.ui.find("Rebuild game"), nullptr);
    for (char const* text : {"Disc setup", "Accepted images:", "  - Duskmere (USA), DUSK-04172",
                             "Leave blank to use bundled OpenBIOS. Existing saves are not removed.",
                             "Setup progress and detailed errors are recorded in launcher-actions.log."})
        EXPECT_TRUE(f.ui.shows(text)) << text;
}
