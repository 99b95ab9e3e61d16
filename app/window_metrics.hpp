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
    float fontGlobalScale = 1.0f; // brings it back to textPixels * uiScale logical pixels
};

// displayScale and pixelDensity as SDL reports them for the window;
// textPixels: the body text's size at scale 1.
WindowMetrics windowMetrics(float displayScale, float pixelDensity, float textPixels = 17.0f);

// A rectangle of the desktop in SDL's window coordinates.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What the window manager adds around the window (title bar, frame); zero
// where it adds nothing or has not said yet.
struct WindowBorders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
};

// The scaled sizes grow the window from where it was made, which on a scaled
// or small display pushes its bottom edge (and the footer with the Save
// button) off the screen. So the sizes are capped to the display's usable
// area, frame included, even below the usual minimum on a very small screen,
// and the window is centred on that display. An empty area (SDL could not
// tell) keeps the sizes and only the position is meaningless.
WindowPlacement placeWindow(WindowMetrics const& metrics, ScreenArea usable, WindowBorders borders = {});

} // namespace launcher
