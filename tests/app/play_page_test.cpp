// The Play page through ImGui: what the player can press, what the hint
// says, and how the cover fills the banner.
#include "app/play_page.hpp"
#include "settings/settings.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using launcher::CoverImage;
using launcher::PageContext;
using launcher::Settings;

namespace {

// The page inside a window shaped like the content area.
struct PlayFixture {
    PageContext context = launcher::makePageContext(1.0f);
    CoverImage cover;
    Settings settings;
    int clicks = 0;
    // Declared last, so the page's inputs and the counter exist before the harness and outlive it.
    // The callback reads them through `this` on each draw: a test changes a field and then runs
    // another frame. A copied fixture would still draw from the original's fields.
    uitest::Harness ui{[this] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("Content", nullptr, ImGuiWindowFlags_NoDecoration);
        if (launcher::drawPlayPage(context, cover, settings)) ++clicks;
        ImGui::End();
    }};
};

// Starts inside out, so the first point added sets both corners. With no points it keeps corners
// of 1e9 and -1e9 and `vertices` stays 0.
struct Box {
    ImVec2 min{1e9f, 1e9f};
    ImVec2 max{-1e9f, -1e9f};
    int vertices = 0;
    void add(ImVec2 p) {
        min = ImVec2(std::min(min.x, p.x), std::min(min.y, p.y));
        max = ImVec2(std::max(max.x, p.x), std::max(max.y, p.y));
        ++vertices;
    }
};

// Positions (or texture coordinates) of every vertex drawn with `colour`
// and, when texture is not 0, with that texture.
Box drawnBox(ImDrawData const* data, ImU32 colour, ImTextureID texture, bool uv) {
    Box box;
    for (ImDrawList const* list : data->CmdLists) {
        for (ImDrawCmd const& cmd : list->CmdBuffer) {
            // A command with a callback stands for a function call, not for triangles to measure.
            if (cmd.UserCallback != nullptr) continue;
            if (texture != 0 && cmd.TexRef.GetTexID() != texture) continue;
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                // Walks the indices, not the vertex buffer, because only the indices tie a vertex
                // to its command and so to its texture. They count from the command's VtxOffset. A
                // corner shared by two triangles is added twice, which leaves the box alone but
                // makes a plain rectangle count 6 in `vertices`, not 4. Clip rectangles are not
                // applied: the box is what was submitted, not what stays visible.
                ImDrawVert const& v = list->VtxBuffer[static_cast<int>(
                    list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset)];
                // The match includes alpha, so the transparent fringe ImGui puts around
                // anti-aliased shapes stays out of the box.
                if (v.col != colour) continue;
                box.add(uv ? v.uv : v.pos);
            }
        }
    }
    return box;
}

// These colours are how drawnBox tells the parts of the banner apart. They have to equal what the
// page draws: a shade changed only there leaves its box empty, and two parts sharing one would be
// measured as a single box.
constexpr ImU32 bannerColour = IM_COL32(17, 22, 27, 255);
constexpr ImU32 tint = IM_COL32(195, 205, 210, 255);
constexpr ImU32 bottomBlock = IM_COL32(30, 38, 44, 255);
constexpr ImU32 topBlock = IM_COL32(45, 53, 59, 255);
constexpr ImU32 captionColour = IM_COL32(155, 169, 178, 255);

} // namespace

TEST(PlayPage, PlayGameNeedsAReadyBuildAndLoadedPreferences) {
    struct Case {
        bool ready, loaded, enabled;
    };
    for (Case c :
         {Case{false, false, false}, Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "ready " << c.ready << ", loaded " << c.loaded);
        PlayFixture f;
        f.context.buildReady = c.ready;
        f.context.preferencesLoaded = c.loaded;
        f.ui.frame(2);
        EXPECT_EQ(f.ui.item("Play game").disabled(), !c.enabled);
        // Clicked in the disabled cases too, so a page that greys the button but still reports the
        // press fails on the count.
        f.ui.click("Play game");
        EXPECT_EQ(f.clicks, c.enabled ? 1 : 0);
    }
}

TEST(PlayPage, HintFollowsTheBuildAndTheWidescreenSettingInTheSameFrame) {
    PlayFixture f;
    f.context.preferencesLoaded = true;
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("Use Disc setup to verify your disc and install the game."));
    EXPECT_TRUE(f.ui.shows("Return to the depths."));
    EXPECT_TRUE(f.ui.shows("Duskmere, running natively on your PC."));

    f.context.buildReady = true;
    // One frame after each change, so a hint carried over from the previous frame would fail.
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("Original 4:3 presentation."));
    EXPECT_FALSE(f.ui.shows("Use Disc setup"));

    f.settings.widescreen = true; // as the Graphics page's checkbox does, unsaved
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("Wider 3D view. HUD and menus stretch to fill."));
    EXPECT_FALSE(f.ui.shows("Original 4:3 presentation."));
}

TEST(PlayPage, CoverFillsTheBannerCroppedInTheMiddleWithoutDistortion) {
    struct Case {
        char const* name;
        int width, height;
    };
    for (Case c : {Case{"wide", 4000, 500}, Case{"tall", 480, 640}, Case{"square", 512, 512}}) {
        SCOPED_TRACE(c.name);
        PlayFixture f;
        // The 7 is a made-up texture id. It must differ from 0, which would switch off drawnBox's
        // texture filter.
        f.cover = {7, c.width, c.height};
        f.ui.frame(2);
        ImDrawData const* data = f.ui.drawData();
        Box const banner = drawnBox(data, bannerColour, 0, false);
        Box const image = drawnBox(data, tint, 7, false);
        // Same vertices as `image`, measured by texture coordinate: the part of the cover that is
        // shown, as fractions from 0 to 1.
        Box const uv = drawnBox(data, tint, 7, true);
        ASSERT_GT(image.vertices, 0);
        // The image covers the whole banner, 230 high.
        EXPECT_NEAR(image.min.x, banner.min.x, 0.5f);
        EXPECT_NEAR(image.max.x, banner.max.x, 0.5f);
        EXPECT_NEAR(banner.max.y - banner.min.y, 230.0f, 0.5f);
        // The part of the cover shown has the banner's proportions...
        float const shownWidth = (uv.max.x - uv.min.x) * static_cast<float>(c.width);
        // Fractions become cover pixels before the shapes are compared. With a banner 920 wide,
        // the 4000 by 500 cover would show half its width: 2000 by 500, which is 4 to 1 like 920
        // by 230.
        float const shownHeight = (uv.max.y - uv.min.y) * static_cast<float>(c.height);
        float const bannerAspect = (banner.max.x - banner.min.x) / (banner.max.y - banner.min.y);
        EXPECT_NEAR(shownWidth / shownHeight, bannerAspect, 0.01f);
        // ...is centred, and keeps one whole dimension of the cover.
        EXPECT_NEAR(uv.min.x + uv.max.x, 1.0f, 1e-4f);
        EXPECT_NEAR(uv.min.y + uv.max.y, 1.0f, 1e-4f);
        auto whole = [](float from, float to) { return std::abs(from) < 1e-5f && std::abs(to - 1) < 1e-5f; };
        // Rules out a cover enlarged more than needed, which could still be centred and
        // undistorted.
        EXPECT_TRUE(whole(uv.min.x, uv.max.x) || whole(uv.min.y, uv.max.y));
        // Only the 8 to 1 case gets in here. It keeps its full height as long as the banner is
        // narrower than 8 times 230, or 1840.
        if (c.width > c.height * 4) {
            EXPECT_TRUE(whole(uv.min.y, uv.max.y)) << "a wide cover keeps its full height";
        }
        if (c.height >= c.width) {
            EXPECT_TRUE(whole(uv.min.x, uv.max.x)) << "a tall or square cover keeps its full width";
        }
    }
}

TEST(PlayPage, PlaceholderStackStaysAtSixtyFourPercentOfTheBanner) {
    for (float displayWidth : {760.0f, 960.0f, 1500.0f}) {
        SCOPED_TRACE(displayWidth);
        PageContext context = launcher::makePageContext(1.0f);
        CoverImage cover;
        Settings settings;
        // Built by hand instead of through PlayFixture because the display width goes to the
        // harness when it is made.
        uitest::Harness ui(
            [&] {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
                ImGui::Begin("Content", nullptr, ImGuiWindowFlags_NoDecoration);
                launcher::drawPlayPage(context, cover, settings);
                ImGui::End();
            },
            displayWidth, 700);
        ui.frame(2);
        Box const banner = drawnBox(ui.drawData(), bannerColour, 0, false);
        Box const bottom = drawnBox(ui.drawData(), bottomBlock, 0, false);
        Box const top = drawnBox(ui.drawData(), topBlock, 0, false);
        float const width = banner.max.x - banner.min.x;
        // The 64% point is the centre of both blocks, not their left edge. For a banner from 20 to
        // 920 it is 20 + 576 = 596, and the lower block would run from 540 to 652.
        float const expected = banner.min.x + 0.64f * width;
        EXPECT_NEAR((bottom.min.x + bottom.max.x) / 2, expected, 0.5f);
        EXPECT_NEAR((top.min.x + top.max.x) / 2, expected, 0.5f);
        // Block sizes stay the same at all three display widths; only the position scales.
        EXPECT_NEAR(bottom.max.x - bottom.min.x, 112.0f, 0.5f);
        EXPECT_NEAR(top.max.x - top.min.x, 62.0f, 0.5f);
        EXPECT_NEAR(top.min.y - banner.min.y, 50.0f, 0.5f);
        EXPECT_NEAR(bottom.max.y, banner.max.y, 0.5f);
        // The caption's glyphs start at (20, 185) inside the banner.
        Box const caption = drawnBox(ui.drawData(), captionColour, 0, false);
        ASSERT_GT(caption.vertices, 4 * 20) << "the caption is drawn";
        // Looser than the block checks, since a glyph's ink does not begin exactly where its text
        // is placed, least of all vertically.
        EXPECT_NEAR(caption.min.x - banner.min.x, 20.0f, 2.0f);
        EXPECT_NEAR(caption.min.y - banner.min.y, 185.0f, 5.0f);
    }
}
