#include "page_context.hpp"

#include <initializer_list>

namespace launcher {

PageContext makePageContext(float s) {
    PageContext c;
    c.uiScale = s;
    for (float* v : {&c.navigationWidth, &c.navigationHeight, &c.contentWidth, &c.contentHeight,
                     &c.navigationEntryHeight, &c.bannerHeight, &c.bannerRounding, &c.captionOffsetX, &c.captionOffsetY,
                     &c.bigButtonWidth, &c.bigButtonHeight, &c.pathFieldWidth, &c.graphicsItemWidth, &c.narrowItemWidth,
                     &c.cheatsItemWidth, &c.audioItemWidth})
        *v *= s;
    for (float& w : c.placeholderHalfWidths) w *= s;
    return c;
}

} // namespace launcher
