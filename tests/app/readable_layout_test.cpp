// The whole frame with body text at the size for reading at arm's length, on
// the short screens a handheld or a scaled laptop gives: every page's main
// button and the footer must show without scrolling, and no label is cut.
#include "launcher_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using launcher_fixture::at;
using launcher_fixture::Screen;
using ReadableFixture = launcher_fixture::LauncherFixture;

// Logical screens: a 1280 x 800 handheld, 1366 x 768 at scale 1.5 and
// 1920 x 1080 at scale 2.
constexpr Screen screens[] = {{1280, 800}, {910, 512}, {960, 540}};

} // namespace

TEST(ReadableLayout, TextIsTheLargerSize) {
    ReadableFixture f(screens[0]);
    f.ui.frame();
    EXPECT_FLOAT_EQ(f.fontSize, launcher::readableTextPixels);
}

TEST(ReadableLayout, MainButtonsShowWithoutScrolling) {
    struct Page {
        int page;
        char const* button;
    };
    Page const pages[] = {{0, "Play game"}, {launcher::setupPage, "Install game"}};
    for (Screen const screen : screens) {
        for (bool pad : {false, true}) {
            ReadableFixture f(screen);
            // The pad's hints take a line above the footer.
            f.app.context.padInput = pad;
            for (Page const& page : pages) {
                f.app.state.page = page.page;
                f.ui.frame(3);
                f.app.context.padInput = pad;
                f.ui.frame();
                EXPECT_TRUE(f.aboveTheFold(page.button)) << at(screen) << (pad ? " with the pad" : "");
                EXPECT_TRUE(f.aboveTheFold("Save settings")) << at(screen);
            }
        }
    }
}

TEST(ReadableLayout, CancelSetupShowsWhileASetupRuns) {
    for (Screen const screen : screens) {
        ReadableFixture f(screen);
        test_files::put(f.scratch.path / "hold", "");
        f.app.state.page = launcher::setupPage;
        f.app.startAction("setup", {"setup", "--disc", "/discs/d.cue"});
        f.ui.frame(3);
        ASSERT_TRUE(f.app.busy());
        EXPECT_TRUE(f.aboveTheFold("Cancel setup")) << at(screen);
        EXPECT_TRUE(f.aboveTheFold("Save settings")) << at(screen);
        fs::remove(f.scratch.path / "hold");
    }
}

TEST(ReadableLayout, CombosAreWideEnoughForTheirLongestChoice) {
    ReadableFixture f(screens[1]);
    f.app.state.page = 1;
    f.ui.frame(3);
    struct Combo {
        char const* label;
        char const* longest;
        float needed = 0;
    };
    Combo combos[] = {{"Display mode", "Fullscreen (desktop)"},
                      {"Quality preset", "Original / performance"},
                      {"Output filtering", "Linear"},
                      {"FMV filtering", "Bilinear"}};
    // Measured at the frame's own text size.
    f.inFrame = [&] {
        for (Combo& c : combos)
            c.needed =
                ImGui::CalcTextSize(c.longest).x + ImGui::GetFrameHeight() + ImGui::GetStyle().FramePadding.x * 2;
    };
    f.ui.frame();
    for (Combo const& c : combos) {
        // The item's rectangle is its frame, without the label beside it.
        EXPECT_GE(f.ui.item(c.label).rect.GetWidth() + 0.5f, c.needed) << c.label;
    }
}
