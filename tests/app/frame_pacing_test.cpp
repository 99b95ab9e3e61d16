// When the frame loop may sleep, and for how long.
#include "app/frame_pacing.hpp"

#include <gtest/gtest.h>

using launcher::FramePacer;
using launcher::PaceState;

namespace {

// A pacer whose last input lies long in the past and whose frames settled.
FramePacer settled() {
    // Both conditions for settling are met here: settleFrames frames are drawn after the event,
    // and callers ask at 60000 ms, 59000 ms after it. If either were missing, waitMs would answer
    // 0 and hide what the state under test asks for.
    FramePacer pacer;
    pacer.sawEvent(1000);
    for (int i = 0; i < FramePacer::settleFrames; ++i) pacer.drewFrame();
    return pacer;
}

} // namespace

TEST(FramePacing, SleepsOnlyWhenNothingCanChangeOnScreen) {
    struct Case {
        char const* name;
        PaceState state;
        int expected; // -1: until the next event
    };
    // At uiTime 10.0 the ellipsis is exactly on a step, since 10.0 * 3 = 30. The next step is
    // 333.33 ms away, so the wait in whole milliseconds is 334.
    PaceState busy;
    busy.busy = true;
    busy.uiTime = 10.0;
    PaceState dialog;
    dialog.dialogOpen = true;
    PaceState capture;
    capture.captureArmed = true;
    PaceState typing;
    typing.textInput = true;
    PaceState hiddenIdle;
    hiddenIdle.hidden = true;
    hiddenIdle.textInput = true;
    PaceState hiddenBusy = busy;
    hiddenBusy.hidden = true;
    PaceState busyWithDialog = busy;
    busyWithDialog.dialogOpen = true;
    PaceState busyUnfocused = busy;
    busyUnfocused.focused = false;
    PaceState band = busy;
    band.animating = true;
    PaceState bandUnfocused = busyUnfocused;
    bandUnfocused.animating = true;
    // Built on the unfocused state, whose ellipsis sets no deadline, so the expected 120 can come
    // from progressPollMs alone. The hidden variant below does the same with 5.
    PaceState logGrew = busyUnfocused;
    logGrew.progressPollMs = 120;
    PaceState padHeld;
    padHeld.padHeld = true;
    PaceState padHeldUnfocused = padHeld;
    padHeldUnfocused.focused = false;
    PaceState hiddenLogGrew = hiddenBusy;
    hiddenLogGrew.progressPollMs = 5;
    for (Case const& c : {
             Case{"idle", PaceState{}, -1},
             Case{"busy: until the next step of the ellipsis", busy, 334},
             Case{"a dialog answers without an event", dialog, FramePacer::pollMs},
             Case{"an armed capture", capture, FramePacer::pollMs},
             Case{"a blinking text cursor", typing, FramePacer::blinkMs},
             Case{"hidden and idle", hiddenIdle, -1},
             Case{"hidden and busy: the runner's event brings the completion", hiddenBusy, -1},
             Case{"busy behind another window: the ellipsis holds still", busyUnfocused, -1},
             Case{"the setup's moving band", band, FramePacer::animateMs},
             Case{"the band behind another window", bandUnfocused, -1},
             Case{"a grown log read as soon as allowed", logGrew, 120},
             Case{"even while hidden", hiddenLogGrew, 5},
             Case{"the shorter of two reasons", busyWithDialog, FramePacer::pollMs},
             Case{"a held d-pad repeats its step", padHeld, FramePacer::padRepeatMs},
             Case{"a held d-pad behind another window", padHeldUnfocused, -1},
         }) {
        SCOPED_TRACE(c.name);
        // A new pacer for each case keeps one state from influencing the next.
        EXPECT_EQ(settled().waitMs(c.state, 60'000), c.expected);
    }
}

TEST(FramePacing, DrawsAFewFramesAndAQuarterSecondAfterInput) {
    FramePacer pacer;
    PaceState idle;
    EXPECT_EQ(pacer.waitMs(idle, 5000), 0) << "the first frames are drawn";
    pacer.sawEvent(5000);
    for (int i = 0; i < FramePacer::settleFrames; ++i) {
        // The clock stands 4000 ms after the event, well past the quarter second, so here the
        // frame count alone holds the wait at 0.
        EXPECT_EQ(pacer.waitMs(idle, 9000), 0) << "frame " << i;
        pacer.drewFrame();
    }
    // Now the frames are used up and the time alone decides. The limit is exclusive: one
    // millisecond before settleMs still draws, settleMs itself sleeps.
    EXPECT_EQ(pacer.waitMs(idle, 5000 + FramePacer::settleMs - 1), 0);
    EXPECT_EQ(pacer.waitMs(idle, 5000 + FramePacer::settleMs), -1);
    PaceState hidden;
    hidden.hidden = true;
    // The same fresh event would give 0 for a visible window.
    pacer.sawEvent(6000);
    EXPECT_EQ(pacer.waitMs(hidden, 6000), -1) << "nothing is drawn while hidden, settling or not";
}

TEST(FramePacing, WakesForEveryStepOfTheEllipsis) {
    struct Case {
        double time;
        int ms;
    };
    // For 0.34 s the step is 1, as 0.34 * 3 = 1.02, and the next begins 326.67 ms later. The wait
    // must not be rounded down: after 326 ms the product is 1.998, still step 1, and the loop
    // would wake to an unchanged picture.
    for (Case c : {Case{0.0, 334}, Case{0.1, 235}, Case{0.333, 2}, Case{0.34, 328}, Case{2.99, 11}}) {
        SCOPED_TRACE(c.time);
        int const ms = launcher::msToNextEllipsisStep(c.time);
        EXPECT_EQ(ms, c.ms);
        // Waking then lands in the next step.
        EXPECT_EQ(static_cast<int>((c.time + ms / 1000.0) * 3), static_cast<int>(c.time * 3) + 1);
    }
}
