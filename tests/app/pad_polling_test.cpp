#include "app/pad_polling.hpp"
#include "app/video_driver.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using launcher::hotplugPollMs;
using launcher::padPollMs;
using launcher::padRestPollMs;

TEST(PadPolling, WakesForPadsOnlyWhileFocused) {
    struct Case {
        int wait;
        bool focused;
        bool pads;
        bool resting;
        int expected;
    } const cases[] = {
        {-1, false, true, false, -1},           // unfocused: the game owns the pad, sleep on
        {250, false, true, true, 250},          //
        {-1, true, true, false, padPollMs},     // a pad in use
        {-1, true, true, true, padRestPollMs},  // a pad left alone
        {5, true, true, true, 5},               // a sooner wake stays
        {0, true, true, false, 0},              // drawing at once stays
        {-1, true, false, true, hotplugPollMs}, // only looking out for a pad being plugged in
        {100, true, false, false, 100},         //
    };
    for (Case const& c : cases)
        EXPECT_EQ(launcher::padWaitMs(c.wait, c.focused, c.pads, c.resting), c.expected)
            << "wait " << c.wait << " focused " << c.focused << " pads " << c.pads << " resting " << c.resting;
}

TEST(VideoDriver, SteamDeckKeepsX11ForItsOnScreenKeyboard) {
    EXPECT_EQ(std::string(launcher::videoDriverOrder(true, false, true)), "wayland,x11");
    EXPECT_EQ(std::string(launcher::videoDriverOrder(false, false, true)), "x11,wayland");
    EXPECT_EQ(std::string(launcher::videoDriverOrder(true, true, true)), "x11,wayland");
    EXPECT_EQ(std::string(launcher::videoDriverOrder(true, true, false)), "wayland,x11") << "no X display to use";
}

} // namespace
