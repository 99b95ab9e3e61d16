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
    int const ms = static_cast<int>(std::ceil((next - uiTime) * 1000.0)) + 1;
    return std::clamp(ms, 1, 334);
}

int FramePacer::waitMs(PaceState const& state, std::uint64_t nowMs) const {
    int wait = -1;
    if (state.busy) wait = msToNextEllipsisStep(state.uiTime);
    if (state.dialogOpen || state.captureArmed) wait = wait < 0 ? pollMs : std::min(wait, pollMs);
    if (state.hidden) return wait; // nothing to draw: wake only for what reports back

    bool const settling = framesSinceEvent < settleFrames || nowMs - lastEventMs < settleMs;
    if (settling) return 0;
    if (state.textInput) wait = wait < 0 ? blinkMs : std::min(wait, blinkMs);
    return wait;
}

} // namespace launcher
