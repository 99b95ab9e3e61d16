#pragma once
// Read-only facts the pages draw with. Sizes are base values times uiScale,
// computed once at start.
#include "ui/pad_labels.hpp"

namespace launcher {

struct PageContext {
    float uiScale = 1.0f;

    float navigationWidth = 150.0f;
    float navigationHeight = -88.0f; // all but the footer
    float contentWidth = 0.0f;       // the rest of the width
    float contentHeight = -88.0f;
    float navigationEntryHeight = 38.0f;
    float bannerHeight = 230.0f; // also an item width on Graphics and Controls
    float bannerRounding = 8.0f;
    float placeholderHalfWidths[6] = {56.0f, 51.0f, 46.0f, 41.0f, 36.0f, 31.0f};
    float captionOffsetX = 20.0f;
    float captionOffsetY = 185.0f;
    float bigButtonWidth = 170.0f;
    float bigButtonHeight = 44.0f;
    float pathFieldWidth = -120.0f;
    float graphicsItemWidth = 210.0f;
    float narrowItemWidth = 160.0f;
    float cheatsItemWidth = 180.0f;
    float audioItemWidth = 250.0f;

    // A game-mode session (a handheld's storefront): fullscreen, larger
    // text, and the launcher's own file browser for Browse.
    bool gameMode = false;
    bool buildReady = false;
    bool preferencesLoaded = false;
    bool busy = false;
    // The gamepad was the last input; its hints show and the navigation and
    // the content form one area for the d-pad.
    bool padInput = false;
    // The page opened by pad in this frame: its first control takes focus.
    bool focusFirstControl = false;
    // An action just ended under the pad: the page's main control, where
    // it has one, takes the focus back.
    bool focusMainControl = false;
    // Back was pressed on the page: the page's entry in the list takes focus.
    bool focusNavigation = false;
    // The pad in the player's hands, for the names of its buttons.
    PadLayout pad;
};

PageContext makePageContext(float uiScale);

// Widens what holds text (item widths, buttons, the navigation) for body
// text textScale times the usual size, so that no label is cut when the text
// grows for reading at arm's length.
void fitLargerText(PageContext& context, float textScale);

} // namespace launcher
