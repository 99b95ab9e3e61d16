#include "app/window_metrics.hpp"

#include <gtest/gtest.h>

#include <limits>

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
        EXPECT_FLOAT_EQ(m.fontPixels * m.fontGlobalScale, 17.0f * m.uiScale) << where;
    }
}
