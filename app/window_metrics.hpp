#pragma once
// Sizes that follow from the display the window opened on. Computed once at
// start; moving the window to another display later changes nothing.

namespace launcher {

struct WindowMetrics {
    float uiScale = 1.0f;
    int minWidth = 760;
    int minHeight = 600;
    int width = 960;
    int height = 700;
    float fontPixels = 17.0f;     // the size the default font is rasterised at
    float fontGlobalScale = 1.0f; // brings it back to 17 * uiScale logical pixels
};

// displayScale and pixelDensity as SDL reports them for the window.
WindowMetrics windowMetrics(float displayScale, float pixelDensity);

} // namespace launcher
