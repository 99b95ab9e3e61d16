/*
 * Input restarts a frame count and a clock; until both run out the loop draws at once, then sleeps
 * for the shortest wait that applies.
 */
#include "frame_pacing.hpp"

#include <algorithm>
#include <cmath>

namespace launcher {

void FramePacer::sawEvent(std::uint64_t nowMs) {
    lastEventMs = nowMs;
    framesSinceEvent = 0;
}

void FramePacer::drewFrame() {
    if (framesSinceEvent < settleFrames) ++framesSinceEvent;
}

int msToNextEllipsisStep(double uiTime) {
    double const next = (std::floor(uiTime * 3.0) + 1.0) / 3.0;
    // At 0.5 s the next step is 166.7 ms off: rounded up to 167, plus one to wake past it.
    int const ms = static_cast<int>(std::ceil((next - uiTime) * 1000.0)) + 1;
    return std::clamp(ms, 1, 334);
}

int FramePacer::waitMs(PaceState const& state, std::uint64_t nowMs) const {
    int wait = -1;
    // A plain minimum would let the -1 of "no wake yet" win.
    auto const sooner = [&wait](int ms) { wait = wait < 0 ? ms : std::min(wait, ms); };
    bool const seen = state.focused && !state.hidden;
    if (state.busy && seen) wait = msToNextEllipsisStep(state.uiTime);
    if (state.animating && seen) sooner(animateMs);
    if (state.padHeld && seen) sooner(padRepeatMs);
    if (state.progressPollMs >= 0) sooner(state.progressPollMs);
    if (state.dialogOpen || state.captureArmed) sooner(pollMs);
    if (state.hidden) return wait; // nothing to draw: wake only for what reports back

    // Three frames drawn within 50 ms still settle until 250 ms have passed.
    bool const settling = framesSinceEvent < settleFrames || nowMs - lastEventMs < settleMs;
    if (settling) return 0;
    if (state.textInput) sooner(blinkMs);
    return wait;
}

} // namespace launcher
