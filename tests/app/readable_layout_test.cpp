// The whole frame with body text at the size for reading at arm's length, on
// the short screens a handheld or a scaled laptop gives: every page's main
// button and the footer must show without scrolling, and no label is cut.
#include "app/game_mode.hpp"
#include "app/launcher.hpp"
#include "tests/support/test_files.hpp"
#include "ui/style.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_files::TempDir;

// Logical screens: a 1280 x 800 handheld, 1366 x 768 at scale 1.5 and
// 1920 x 1080 at scale 2.
struct Screen {
    float width, height;
};
constexpr Screen screens[] = {{1280, 800}, {910, 512}, {960, 540}};

launcher::PageContext readableContext() {
    launcher::PageContext context = launcher::makePageContext(1.0f);
    context.gameMode = true;
    launcher::fitLargerText(context, launcher::readableTextPixels / launcher::normalTextPixels);
    return context;
}

struct ReadableFixture {
    explicit ReadableFixture(Screen screen)
        : ui(
              [this] {
                  app.draw();
                  fontSize = ImGui::GetFontSize();
                  if (inFrame) inFrame();
              },
              screen.width, screen.height) {
        launcher::tightenForLargerText(1.0f);
        ImGui::GetStyle().FontScaleMain = launcher::readableTextPixels / launcher::normalTextPixels;
        test_files::put(scratch.path / "game.toml", "[video]\nsupersampling = 2\n");
        app.state.preferencesLoaded = true;
        ui.before = [this] {
            app.beginFrame();
            app.beforeFrame();
        };
    }
    ~ReadableFixture() { fs::remove(scratch.path / "hold"); }

    TempDir scratch;
    std::string const ws = scratch.path.string();
    launcher::ActionRunner runner{"/bin/sh", ACTIONS_FIXTURES "/backend.sh", ws};
    std::uint64_t clockMs = 0;
    launcher::SetupProgress progress{scratch.path / "launcher-process.log", [this] { return clockMs += 400; }};
    launcher::CoverImage cover;
    launcher::Launcher app{ws, runner, progress, cover, nullptr, readableContext()};
    float fontSize = 0;
    std::function<void()> inFrame; // after the launcher's frame, before it ends
    uitest::Harness ui;

    // Whole, inside its window's visible area and on the screen.
    ::testing::AssertionResult aboveTheFold(char const* label) const {
        uitest::Item const* item = ui.find(label);
        if (item == nullptr) return ::testing::AssertionFailure() << "\"" << label << "\" is not drawn";
        ImGuiWindow* window = ImGui::FindWindowByName(item->window.c_str());
        ImRect const visible = window != nullptr ? window->InnerClipRect : ImRect();
        ImVec2 const display = ImGui::GetIO().DisplaySize;
        if (!item->visible || item->rect.Max.y > visible.Max.y + 0.5f || item->rect.Max.y > display.y)
            return ::testing::AssertionFailure()
                   << "\"" << label << "\" reaches down to " << item->rect.Max.y << "; its window shows down to "
                   << visible.Max.y << " of " << display.y;
        return ::testing::AssertionSuccess();
    }
};

std::string at(Screen s) { return std::to_string(int(s.width)) + "x" + std::to_string(int(s.height)); }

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
