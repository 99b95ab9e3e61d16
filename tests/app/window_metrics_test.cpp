/*
 * Runs tables of cases through the window sizing code. A display scale and a pixel density go into
 * windowMetrics, which gives window sizes and font figures; placeWindow then fits those sizes into
 * the usable screen area less the window's borders. At scale 1 and density 1 the figures are
 * 960x700, a minimum of 760x600 and a 17 pixel font, and the other expected numbers follow from
 * these. Several cases share the same checks, so a failure prints which case it came from.
 */
#include "app/window_metrics.hpp"

#include <gtest/gtest.h>

#include <limits>

// The UI scale is the display scale divided by the density, held between 1 and 3. Scale 3 at
// density 2 gives 1.5, so the width is 960 * 1.5 = 1440, the font 17 * 1.5 * 2 = 51 pixels and the
// global font scale 1 / 2. A density of 0 counts as 1, and NaN for both gives the plain sizes.
TEST(WindowMetrics, ScaleWindowAndFont) {
    struct Case {
        float displayScale, density;
        float uiScale;
        int minWidth, minHeight, width, height;
        float fontPixels, fontGlobalScale;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    Case const cases[] = {
        {1.0f, 1.0f, 1.0f, 760, 600, 960, 700, 17.0f, 1.0f},
        {1.5f, 1.0f, 1.5f, 1140, 900, 1440, 1050, 25.5f, 1.0f},
        {1.25f, 1.0f, 1.25f, 950, 750, 1200, 875, 21.25f, 1.0f},
        {4.0f, 1.0f, 3.0f, 2280, 1800, 2880, 2100, 51.0f, 1.0f}, // clamped above
        {0.5f, 1.0f, 1.0f, 760, 600, 960, 700, 17.0f, 1.0f},     // clamped below
        {2.0f, 2.0f, 1.0f, 760, 600, 960, 700, 34.0f, 0.5f},     // sharp text on a dense display
        {3.0f, 2.0f, 1.5f, 1140, 900, 1440, 1050, 51.0f, 0.5f},
        {1.0f, 0.0f, 1.0f, 760, 600, 960, 700, 17.0f, 1.0f},  // SDL reports 0 on failure
        {1.1f, 1.0f, 1.1f, 836, 660, 1056, 770, 18.7f, 1.0f}, // products truncate
        {nan, nan, 1.0f, 760, 600, 960, 700, 17.0f, 1.0f},
    };
    for (auto const& c : cases) {
        auto const m = launcher::windowMetrics(c.displayScale, c.density);
        std::string const where = "scale " + std::to_string(c.displayScale) + " density " + std::to_string(c.density);
        EXPECT_FLOAT_EQ(m.uiScale, c.uiScale) << where;
        EXPECT_EQ(m.minWidth, c.minWidth) << where;
        EXPECT_EQ(m.minHeight, c.minHeight) << where;
        EXPECT_EQ(m.width, c.width) << where;
        EXPECT_EQ(m.height, c.height) << where;
        EXPECT_FLOAT_EQ(m.fontPixels, c.fontPixels) << where;
        EXPECT_FLOAT_EQ(m.fontGlobalScale, c.fontGlobalScale) << where;
        // The density must cancel out: glyphs made with more pixels are scaled back by the same
        // factor, as in 51 * 0.5 = 25.5 = 17 * 1.5.
        EXPECT_FLOAT_EQ(m.fontPixels * m.fontGlobalScale, 17.0f * m.uiScale) << where;
    }
}

// Borders come off the usable area before anything is fitted or centred. In the panel case the
// height left is 1048 - 30 - 2 = 1016, less than the wanted 1050, so the window shrinks to it.
// Across, 1916 are left, and 2 + (1916 - 1440) / 2 puts x at 240.
TEST(WindowMetrics, PlacementFitsTheUsableAreaAndCentresOnIt) {
    struct Case {
        char const* what;
        float displayScale;
        launcher::ScreenArea usable;
        launcher::WindowBorders borders;
        launcher::WindowPlacement expected;
    };
    Case const cases[] = {
        {"scale 1 on 1280x800: the usual sizes, centred", 1.0f, {0, 0, 1280, 800}, {}, {160, 50, 960, 700, 760, 600}},
        {"scale 1.5 on 1920x1080: fits, centred instead of grown down",
         1.5f,
         {0, 0, 1920, 1080},
         {},
         {240, 15, 1440, 1050, 1140, 900}},
        {"scale 2 on 1600x1200: shrunk to the screen", 2.0f, {0, 0, 1600, 1200}, {}, {0, 0, 1600, 1200, 1520, 1200}},
        {"scale 2 on 1280x800: below the minimum, since nothing larger fits",
         2.0f,
         {0, 0, 1280, 800},
         {},
         {0, 0, 1280, 800, 1280, 800}},
        {"a panel and a title bar take their share",
         1.5f,
         {0, 32, 1920, 1048},
         {30, 2, 2, 2},
         {240, 32 + 30, 1440, 1048 - 32, 1140, 900}},
        {"second display to the right", 1.0f, {1920, 0, 2560, 1440}, {}, {1920 + 800, 370, 960, 700, 760, 600}},
        {"odd leftover splits downward", 1.0f, {0, 0, 1281, 801}, {}, {160, 50, 960, 700, 760, 600}},
        {"display unknown: the sizes stay", 2.0f, {0, 0, 0, 0}, {}, {0, 0, 1920, 1400, 1520, 1200}},
    };
    for (auto const& c : cases) {
        auto const p = launcher::placeWindow(launcher::windowMetrics(c.displayScale, 1.0f), c.usable, c.borders);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
        EXPECT_EQ(p.width, c.expected.width) << c.what;
        EXPECT_EQ(p.height, c.expected.height) << c.what;
        EXPECT_EQ(p.minWidth, c.expected.minWidth) << c.what;
        EXPECT_EQ(p.minHeight, c.expected.minHeight) << c.what;
    }
}

TEST(WindowMetrics, LargerTextFollowsScaleAndDensity) {
    struct Case {
        float displayScale, density, fontPixels, fontSize;
    };
    for (Case const c :
         {Case{1.0f, 1.0f, 20.0f, 20.0f}, Case{1.5f, 1.0f, 30.0f, 30.0f}, Case{2.0f, 2.0f, 40.0f, 20.0f}}) {
        // The third argument replaces the base font size of 17. At scale 2 and density 2 the font
        // has 20 * 1 * 2 = 40 pixels but still shows at size 20.
        auto const m = launcher::windowMetrics(c.displayScale, c.density, 20.0f);
        EXPECT_FLOAT_EQ(m.fontPixels, c.fontPixels) << c.displayScale << " " << c.density;
        EXPECT_FLOAT_EQ(m.fontPixels * m.fontGlobalScale, c.fontSize) << c.displayScale << " " << c.density;
        EXPECT_EQ(m.width, launcher::windowMetrics(c.displayScale, c.density).width) << "the window keeps its size";
    }
}
