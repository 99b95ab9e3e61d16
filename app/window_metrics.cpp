#include "window_metrics.hpp"

#include <algorithm>
#include <cmath>

namespace launcher {

WindowMetrics windowMetrics(float displayScale, float pixelDensity) {
    // SDL reports 0 on failure; NaN would poison every size below.
    float const density = std::isfinite(pixelDensity) ? std::max(1.0f, pixelDensity) : 1.0f;
    float const scale = std::isfinite(displayScale) ? displayScale : 1.0f;
    WindowMetrics m;
    m.uiScale = std::clamp(scale / density, 1.0f, 3.0f);
    m.minWidth = static_cast<int>(760.0f * m.uiScale);
    m.minHeight = static_cast<int>(600.0f * m.uiScale);
    m.width = static_cast<int>(960.0f * m.uiScale);
    m.height = static_cast<int>(700.0f * m.uiScale);
    m.fontPixels = 17.0f * m.uiScale * density;
    m.fontGlobalScale = 1.0f / density;
    return m;
}

} // namespace launcher
