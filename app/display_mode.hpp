#pragma once
// Fullscreen that works with or without a window manager. A compositor
// (weston, gamescope, a desktop's) honours SDL's fullscreen request; a bare
// X server has nobody to act on it and the window would stay as it is. There
// the window is made borderless, moved to its display's origin and sized to
// the display's bounds instead, which covers the display on its own.
// Leaving puts back the frame and the placed, centred window.
#include <SDL3/SDL_video.h>

#include <functional>

namespace launcher {

// The height of the window's display in logical pixels: what the player sees
// of it at the display's scale; 0 when SDL cannot tell.
float logicalDisplayHeight(SDL_Window* window);

// The launcher's icon on its own window, as the desktop entry shows it: an
// X11 window manager and task switcher read it from the window itself
// (_NET_WM_ICON), not from the entry.
void setWindowIcon(SDL_Window* window);

class Fullscreen {
public:
    // placeWindowed sizes and centres the window as at start.
    Fullscreen(SDL_Window* window, std::function<void()> placeWindowed);

    void set(bool on);
    void toggle() { set(!on); }
    bool active() const { return on; }

private:
    // Borderless at the display's bounds, for where no window manager acts
    // on SDL's fullscreen request.
    void coverByHand();

    SDL_Window* window;
    std::function<void()> placeWindowed;
    bool on = false;
    // Nobody acted on the last request: a bare X server.
    bool refused = false;
};

} // namespace launcher
