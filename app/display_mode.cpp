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
        SDL_Rect bounds{};
        bool const known = SDL_GetDisplayBounds(SDL_GetDisplayForWindow(window), &bounds);
        SDL_SetWindowBordered(window, false);
        if (known && bounds.w > 0 && bounds.h > 0) {
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
        }
        if (!SDL_SetWindowFullscreen(window, true)) SDL_Log("Cannot make the window fullscreen: %s", SDL_GetError());
        return;
    }
    if (!SDL_SetWindowFullscreen(window, false)) SDL_Log("Cannot leave fullscreen: %s", SDL_GetError());
    SDL_SetWindowBordered(window, true);
    if (placeWindowed) placeWindowed();
}

} // namespace launcher
