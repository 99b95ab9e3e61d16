#include "display_mode.hpp"

#include "window_metrics.hpp"

#include "window_icon.inc"

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_surface.h>

#include <utility>

namespace launcher {

float logicalDisplayHeight(SDL_Window* window) {
    SDL_Rect bounds{};
    if (!SDL_GetDisplayBounds(SDL_GetDisplayForWindow(window), &bounds) || bounds.h <= 0) return 0.0f;
    // The scale the launcher draws at, so that 1366 x 768 at 1.5 is 512 high.
    float const scale = windowMetrics(SDL_GetWindowDisplayScale(window), SDL_GetWindowPixelDensity(window)).uiScale;
    return static_cast<float>(bounds.h) / scale;
}

void setWindowIcon(SDL_Window* window) {
    // SDL only reads the pixels, while it copies them into the window's property.
    auto const surfaceOf = [](int n) {
        int const size = windowIconSizes[n];
        return SDL_CreateSurfaceFrom(size, size, SDL_PIXELFORMAT_RGBA32,
                                     const_cast<unsigned char*>(windowIconPixels[n]), size * 4);
    };
    SDL_Surface* icon = surfaceOf(0);
    if (icon == nullptr) return;
    for (int n = 1; n < windowIconCount; ++n) {
        if (SDL_Surface* smaller = surfaceOf(n)) {
            SDL_AddSurfaceAlternateImage(icon, smaller);
            SDL_DestroySurface(smaller);
        }
    }
    if (!SDL_SetWindowIcon(window, icon)) SDL_Log("Cannot set the window's icon: %s", SDL_GetError());
    SDL_DestroySurface(icon);
}

Fullscreen::Fullscreen(SDL_Window* target, std::function<void()> place)
    : window(target), placeWindowed(std::move(place)) {}

void Fullscreen::set(bool wanted) {
    if (window == nullptr || wanted == on) return;
    on = wanted;
    if (on) {
        // Ask first, while the window still stands where it was placed: a
        // compositor honours the request, and where nobody does, SDL's wait
        // for it ends after a tenth of a second, once, as the refusal is
        // remembered.
        if (!refused) {
            if (!SDL_SetWindowFullscreen(window, true))
                SDL_Log("Cannot make the window fullscreen: %s", SDL_GetError());
            SDL_SyncWindow(window);
            if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) return;
            refused = true;
        }
        coverByHand();
        return;
    }
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 && !SDL_SetWindowFullscreen(window, false))
        SDL_Log("Cannot leave fullscreen: %s", SDL_GetError());
    SDL_SetWindowBordered(window, true);
    if (placeWindowed) placeWindowed();
    SDL_SyncWindow(window);
}

void Fullscreen::coverByHand() {
    SDL_Rect bounds{};
    if (!SDL_GetDisplayBounds(SDL_GetDisplayForWindow(window), &bounds) || bounds.w <= 0 || bounds.h <= 0) {
        SDL_Log("Cannot cover the display: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowBordered(window, false);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    // The ImGui backend turns the pointer's place on the screen into one in
    // the window by SDL's idea of where the window is, which only a move
    // coming back from the X server updates. The refused request has
    // already moved the window to the display's origin behind SDL's back,
    // so a move there changes nothing, nothing comes back, and every click
    // would land where the window was placed. A step aside first makes
    // both moves real ones.
    auto const at = [&](int x, int y) {
        SDL_SetWindowPosition(window, x, y);
        SDL_SyncWindow(window);
        int nowX = 0;
        int nowY = 0;
        SDL_GetWindowPosition(window, &nowX, &nowY);
        return nowX == x && nowY == y;
    };
    if (!at(bounds.x, bounds.y) && !(at(bounds.x + 1, bounds.y + 1) && at(bounds.x, bounds.y)))
        SDL_Log("The window may not stand where it shows: clicks can miss");
}

} // namespace launcher
