/*
 * Checks how a Settings record becomes the list of environment variables handed to the game. The
 * expected list for a default record is written out in full, and the derived cases change a
 * record, patch that list with the variables that should differ, and compare the whole result. A
 * variable that changes without being named in a case therefore fails the test too. The last test
 * repeats the conversion under a locale with a decimal comma, since numbers must be written with a
 * point whatever the user's locale is.
 */
#include "settings/game_environment.hpp"

#include "decimal_comma.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using launcher::GameEnvironment;
using launcher::Settings;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The copy keeps the order of iteration, so comparing two Pairs checks the order of the variables
// as well as their values.
Pairs asPairs(GameEnvironment const& environment) { return {environment.begin(), environment.end()}; }

// A missing name is recorded as a failure before the empty string is returned. Without that, an
// absent variable would pass for one that is set to "", which the cheat file test expects in one
// of its rounds.
std::string valueOf(GameEnvironment const& environment, std::string const& name) {
    for (auto const& [key, value] : environment) {
        if (key == name) return value;
    }
    ADD_FAILURE() << name << " missing";
    return {};
}

// The values are floats written with nine significant digits, enough to get the same float back,
// so 1.05f appears as 1.04999995 and 0.9f as 0.899999976. The first entry is the enable flag and
// the second the exposure.
char const* const subtleList = "1,0,1.04999995,0.899999976,0.00800000038,0.100000001,0.0799999982,0.0799999982,0,0";

// PSX_VSYNC is 0 although the record has vsync on by default: frame unlock is on as well, and it
// takes precedence.
Pairs const defaultEnvironment = {
    {"DUSKMERE_VOLUME", "100"},
    {"PSX_VSYNC", "0"},
    {"PSX_LOW_LATENCY_INPUT", "1"},
    {"DUSKMERE_MOUSE_SENSITIVITY", "1.000000"},
    {"DUSKMERE_POSTFX", subtleList},
    {"DUSKMERE_FXAA", "0"},
    {"DUSKMERE_SHARPEN", "0.000000"},
    {"DUSKMERE_STICK_SENSITIVITY", "1.000000"},
    {"DUSKMERE_STICK_DEADZONE", "0.150000"},
    {"DUSKMERE_DEPTH_BUFFER", "1"},
    {"DUSKMERE_AMBIENT_OCCLUSION", "1"},
    {"DUSKMERE_PIXEL_LIGHTING", "1"},
    {"DUSKMERE_SMOOTH_FOG", "1"},
    {"DUSKMERE_FRAME_UNLOCK", "1"},
    {"DUSKMERE_TARGET_FPS", "144"},
    {"DUSKMERE_SMOOTH_CAMERA", "1"},
    {"DUSKMERE_SMOOTH_OBJECTS", "1"},
    {"DUSKMERE_CHEATS_FILE", ""},
    {"DUSKMERE_FOV", "56"},
    {"DUSKMERE_DRAW_DISTANCE", "100"},
};

} // namespace

TEST(GameEnvironment, DefaultRecordInOrder) {
    EXPECT_EQ(asPairs(launcher::gameEnvironment(Settings{}, "")), defaultEnvironment);
}

TEST(GameEnvironment, DerivedValues) {
    struct Case {
        char const* name;
        std::function<void(Settings&)> change;
        Pairs expected; // only the variables that differ from the defaults
    };
    Case const cases[] = {
        {"vsync only without frame unlock",
         [](Settings& s) { s.frameUnlock = false; },
         {{"PSX_VSYNC", "1"}, {"DUSKMERE_FRAME_UNLOCK", "0"}}},
        {"vsync off whatever frame unlock is",
         [](Settings& s) {
             // With frame unlock off, vsync alone decides. The case above leaves it on and gets 1;
             // here it is off and the result is 0.
             s.vsync = false;
             s.frameUnlock = false;
         },
         {{"PSX_VSYNC", "0"}, {"DUSKMERE_FRAME_UNLOCK", "0"}}},
        {"post-processing off silences fxaa and sharpen",
         [](Settings& s) {
             // The record keeps its fxaa and sharpen values, but the environment gets plain zeros,
             // and the ten-entry list shrinks to a single "0".
             s.postFx.enabled = false;
             s.postFx.fxaa = true;
             s.postFx.sharpen = 0.5f;
         },
         {{"DUSKMERE_POSTFX", "0"}, {"DUSKMERE_FXAA", "0"}, {"DUSKMERE_SHARPEN", "0"}}},
        {"post-processing on with fxaa and sharpen",
         [](Settings& s) {
             s.postFx.fxaa = true;
             s.postFx.sharpen = 0.5f;
         },
         {{"DUSKMERE_FXAA", "1"}, {"DUSKMERE_SHARPEN", "0.500000"}}},
        {"crt preset",
         [](Settings& s) { launcher::applyPostFxPreset(s.postFx, 2); },
         {{"DUSKMERE_POSTFX", "1,0,1.04999995,1,0.0199999996,0.25,0.0799999982,0.300000012,0.150000006,0.0399999991"}}},
        {"original values switched on by hand",
         [](Settings& s) {
             // Preset 0 comes with the enable flag off. Switching it back on must bring out the
             // full list with the preset's own values, not the short "0".
             launcher::applyPostFxPreset(s.postFx, 0);
             s.postFx.enabled = true;
         },
         {{"DUSKMERE_POSTFX", "1,0,1,1,0,0,0,0,0,0"}}},
        {"negative exposure",
         [](Settings& s) { s.postFx.exposure = -1.5f; },
         {{"DUSKMERE_POSTFX",
           "1,-1.5,1.04999995,0.899999976,0.00800000038,0.100000001,0.0799999982,0.0799999982,0,0"}}},
        {"tuning values in fixed notation",
         [](Settings& s) {
             // These fields are written with six decimals, unlike the post-processing list, so
             // 0.05 becomes "0.050000".
             s.mouseSensitivity = 0.05;
             s.stickSensitivity = 4.5;
             s.stickDeadzone = 0.9;
         },
         {{"DUSKMERE_MOUSE_SENSITIVITY", "0.050000"},
          {"DUSKMERE_STICK_SENSITIVITY", "4.500000"},
          {"DUSKMERE_STICK_DEADZONE", "0.900000"}}},
        {"integers and flags pass through, interpolation even without frame unlock",
         [](Settings& s) {
             // vsync is switched off along with frame unlock so that PSX_VSYNC stays "0", as in
             // the defaults, and need not be listed. The two smoothing flags stay on and must
             // still come out as "1" with frame unlock off.
             s.volume = 0;
             s.targetFps = 360;
             s.fieldOfView = 110;
             s.drawDistance = 400;
             s.frameUnlock = false;
             s.vsync = false;
             s.lowLatency = false;
             s.depthBuffer = false;
             s.ambientOcclusion = false;
             s.perPixelLighting = false;
             s.smoothFog = false;
         },
         {{"DUSKMERE_VOLUME", "0"},
          {"PSX_LOW_LATENCY_INPUT", "0"},
          {"DUSKMERE_DEPTH_BUFFER", "0"},
          {"DUSKMERE_AMBIENT_OCCLUSION", "0"},
          {"DUSKMERE_PIXEL_LIGHTING", "0"},
          {"DUSKMERE_SMOOTH_FOG", "0"},
          {"DUSKMERE_FRAME_UNLOCK", "0"},
          {"DUSKMERE_TARGET_FPS", "360"},
          {"DUSKMERE_FOV", "110"},
          {"DUSKMERE_DRAW_DISTANCE", "400"}}},
        {"smoothing flags",
         [](Settings& s) {
             s.smoothCamera = false;
             s.smoothObjects = false;
         },
         {{"DUSKMERE_SMOOTH_CAMERA", "0"}, {"DUSKMERE_SMOOTH_OBJECTS", "0"}}},
    };
    for (auto const& c : cases) {
        Settings s;
        c.change(s);
        Pairs expected = defaultEnvironment;
        // Replaces values in place, which keeps the default order. A name that is not in
        // defaultEnvironment changes nothing, so a case must spell its names as they are spelled
        // there.
        for (auto const& [name, value] : c.expected) {
            for (auto& pair : expected) {
                if (pair.first == name) pair.second = value;
            }
        }
        EXPECT_EQ(asPairs(launcher::gameEnvironment(s, "")), expected) << c.name;
    }
}

TEST(GameEnvironment, CheatFilePassesThroughUnchanged) {
    Settings const s;
    for (std::string const path : {"build-release/cheats_active.cht", "", "dir with space/ü.cht"}) {
        EXPECT_EQ(valueOf(launcher::gameEnvironment(s, path), "DUSKMERE_CHEATS_FILE"), path);
    }
}

// The reference is taken before the locale changes, and both calls get the same record. Sharpening
// and dead zone hold fractions, since a whole number would look the same with either decimal sign
// in some formats.
TEST(GameEnvironment, IgnoresADecimalCommaLocale) {
    Settings s;
    s.postFx.sharpen = 0.5f;
    s.stickDeadzone = 0.25;
    auto const expected = asPairs(launcher::gameEnvironment(s, "x.cht"));
    ASSERT_EQ(valueOf(launcher::gameEnvironment(s, ""), "DUSKMERE_STICK_DEADZONE"), "0.250000");

    // The destructor puts the old locale back, so leaving early through the skip or a failed
    // assertion does not carry the comma into later tests.
    DecimalCommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    // Make sure the locale really uses a comma, or the test proves nothing.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
    ASSERT_STREQ(buffer, "0,5");
    auto const underComma = asPairs(launcher::gameEnvironment(s, "x.cht"));
    // The result is already stored, so the locale can go back before the comparison and any
    // failure message it prints.
    locale.restore();
    EXPECT_EQ(underComma, expected);
}
