/*
 * Pins how often the pad is read for three pairs of flags, and which video driver is tried first
 * for four mixes.
 */
#include "app/pad_polling.hpp"
#include "app/video_driver.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using launcher::hotplugPollMs;
using launcher::padPollMs;
using launcher::padRestPollMs;

TEST(PadPolling, ReadsSlowerWhenThePadIsLeftAlone) {
    EXPECT_EQ(launcher::padReadIntervalMs(true, false), padPollMs);
    EXPECT_EQ(launcher::padReadIntervalMs(true, true), padRestPollMs);
    EXPECT_EQ(launcher::padReadIntervalMs(false, false), hotplugPollMs) << "only looking out for a pad plugged in";
    // The equalities above would still hold with two equal constants, so the slower reading is
    // checked apart.
    EXPECT_LT(padPollMs, padRestPollMs);
}

TEST(VideoDriver, SteamDeckKeepsX11ForItsOnScreenKeyboard) {
    EXPECT_EQ(std::string(launcher::videoDriverOrder(true, false, true)), "wayland,x11");
    EXPECT_EQ(std::string(launcher::videoDriverOrder(false, false, true)), "x11,wayland");
    // The second flag only reverses the order when the third is true.
    EXPECT_EQ(std::string(launcher::videoDriverOrder(true, true, true)), "x11,wayland");
    EXPECT_EQ(std::string(launcher::videoDriverOrder(true, true, false)), "wayland,x11") << "no X display to use";
}

} // namespace
