#pragma once
// Which of SDL's video drivers the launcher tries first.
//
// Left to itself SDL 3.2 runs Wayland sessions through XWayland (blurry at
// fractional scales) unless the compositor offers fifo-v1, which few do.
// Without a Wayland display named in the environment, trying Wayland first
// only loads its libraries and fails to connect, which X11 desktops would pay
// at every start; Wayland stays the fallback there.
// On a Steam Deck (SteamDeck=1) SDL asks Steam for its on-screen keyboard only
// through its X11 driver; with an X display at hand, X11 goes first there, or
// the disc and BIOS fields could not be filled without a keyboard.
// A user's SDL_VIDEO_DRIVER still takes precedence over the hint this feeds.

namespace launcher {

constexpr char const* videoDriverOrder(bool waylandSession, bool steamDeck, bool x11Display) {
    if (steamDeck && x11Display) return "x11,wayland";
    return waylandSession ? "wayland,x11" : "x11,wayland";
}

} // namespace launcher
