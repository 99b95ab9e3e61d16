/*
 * Computes the window's sizes, font scale and position from plain numbers, keeping no state.
 * windowMetrics gives the sizes wanted for a display; placeWindow then shrinks them to the usable
 * area and centres the window, frame included.
 */
#include "window_metrics.hpp"

#include <algorithm>
#include <cmath>

namespace launcher {

WindowMetrics windowMetrics(float displayScale, float pixelDensity, float textPixels) {
    // SDL reports 0 on failure; NaN would poison every size below.
    float const density = std::isfinite(pixelDensity) ? std::max(1.0f, pixelDensity) : 1.0f;
    float const scale = std::isfinite(displayScale) ? displayScale : 1.0f;
    WindowMetrics m;
    // Divides out the density, which the window's units already cover: scale 3 at density 2 gives
    // 1.5, so a window of 1440 by 1050.
    m.uiScale = std::clamp(scale / density, 1.0f, 3.0f);
    m.minWidth = static_cast<int>(760.0f * m.uiScale);
    m.minHeight = static_cast<int>(600.0f * m.uiScale);
    m.width = static_cast<int>(960.0f * m.uiScale);
    m.height = static_cast<int>(700.0f * m.uiScale);
    // The font is made larger by the density and drawn smaller by it, to stay sharp: 16 at scale
    // 1.5 and density 2 is made at 48 and shown at 24.
    m.fontPixels = textPixels * m.uiScale * density;
    m.fontGlobalScale = 1.0f / density;
    return m;
}

} // namespace launcher

namespace launcher {

WindowPlacement placeWindow(WindowMetrics const& metrics, ScreenArea usable, WindowBorders borders) {
    WindowPlacement p{0, 0, metrics.width, metrics.height, metrics.minWidth, metrics.minHeight};
    if (usable.width <= 0 || usable.height <= 0) return p;
    // Negative borders are never meant; a frame wider than the screen leaves
    // at least one pixel of window.
    int const frameWidth = std::max(0, borders.left) + std::max(0, borders.right);
    int const frameHeight = std::max(0, borders.top) + std::max(0, borders.bottom);
    int const roomWidth = std::max(1, usable.width - frameWidth);
    int const roomHeight = std::max(1, usable.height - frameHeight);
    p.width = std::min(p.width, roomWidth);
    p.height = std::min(p.height, roomHeight);
    // The minimum gets the same cap as the size, so it cannot end up above it.
    p.minWidth = std::min(p.minWidth, roomWidth);
    p.minHeight = std::min(p.minHeight, roomHeight);
    p.x = usable.x + (usable.width - (p.width + frameWidth)) / 2 + std::max(0, borders.left);
    // The position is that of the content, inside the frame: height 700 with a top border of 30 in
    // 1040 gives 155 + 30 = 185.
    p.y = usable.y + (usable.height - (p.height + frameHeight)) / 2 + std::max(0, borders.top);
    return p;
}

} // namespace launcher
