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

void fitLargerText(PageContext& c, float t) {
    // Heights stay: the footer's three lines and the big buttons' text fit them
    // at the larger size once the style is tightened for it.
    for (float* v : {&c.navigationWidth, &c.bigButtonWidth, &c.pathFieldWidth, &c.graphicsItemWidth, &c.narrowItemWidth,
                     &c.cheatsItemWidth, &c.audioItemWidth})
        *v *= t;
}

} // namespace launcher
