#pragma once
// How long the frame loop may sleep before its next frame. Drawing identical
// frames costs a core or two wherever presentation does not wait for the
// display (no vertical sync, a minimised or hidden window, a virtual
// display), and the launcher sits behind the game while it plays; so the
// loop waits for input whenever nothing on screen can change by itself.
// A finished action and a setup's growing output arrive as events from the
// action runner, so neither needs a timed wake; the busy label steps only
// while the player can be looking at it.
#include <cstdint>

namespace launcher {

struct PaceState {
    bool busy = false;         // an action runs and its label steps three times a second
    bool focused = true;       // the window has input focus; without it nothing steps
    bool animating = false;    // something moves smoothly (the setup's band before its first stage)
    int progressPollMs = -1;   // the setup's log grew and may be read in this many ms; -1: nothing due
    bool dialogOpen = false;   // a file dialog answers on another thread, without an event
    bool captureArmed = false; // a key button waits for its key
    bool textInput = false;    // a text field is active: its cursor blinks
    bool padHeld = false;      // a pad direction or A is held: it repeats, as a held key does
    bool hidden = false;       // minimised or hidden: nothing is drawn
    double uiTime = 0;         // the user-interface clock of the last frame, in seconds
};

class FramePacer {
public:
    // Frames drawn after any input, and for how long at least, so that hover,
    // popups and the modal's dimming settle.
    static constexpr int settleFrames = 3;
    static constexpr std::uint64_t settleMs = 250;
    // While something reports back without an event.
    static constexpr int pollMs = 100;
    static constexpr int blinkMs = 200;
    static constexpr int animateMs = 33;
    // Finer than the user interface's key repeat rate (50 ms), so that a held
    // direction steps evenly.
    static constexpr int padRepeatMs = 16;

    void sawEvent(std::uint64_t nowMs);
    void drewFrame();

    // 0: draw at once; -1: sleep until the next event; otherwise the most
    // milliseconds to sleep before drawing anyway.
    int waitMs(PaceState const& state, std::uint64_t nowMs) const;

private:
    std::uint64_t lastEventMs = 0;
    int framesSinceEvent = 0; // the window's first frames settle like after input
};

// Milliseconds from `uiTime` to the next step of the busy ellipsis, which
// changes three times a second.
int msToNextEllipsisStep(double uiTime);

} // namespace launcher
