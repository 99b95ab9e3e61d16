/*
 * Tests the launcher's settings record through its public functions: range validation, recognising
 * and applying presets, and looking up post-processing fields. Most tests start from a default
 * record, change a few fields and compare the resulting message or preset index. The
 * post-processing checks go through the shared postFxFields and postFxPresets tables, so they
 * follow the descriptors instead of repeating member lists. For both kinds of preset, indices 0 to
 * 2 name a table row and 3 means custom, that is, no row matches.
 */
#include "settings/settings.hpp"

#include "decimal_comma.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

using launcher::PostFx;
using launcher::Settings;

namespace {

// NaN compares false with everything, so a range check written as "below min or above max" would
// let it through. The NaN cases below guard against that.
constexpr double dnan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr float fnan = std::numeric_limits<float>::quiet_NaN();
constexpr float finf = std::numeric_limits<float>::infinity();

// Compares both flags directly and the floats through the descriptor table, so a float without a
// descriptor would not be compared. Equality is exact, and a record holding NaN is not even equal
// to itself.
bool samePostFx(PostFx const& a, PostFx const& b) {
    if (a.enabled != b.enabled || a.fxaa != b.fxaa) return false;
    for (auto const& field : launcher::postFxFields) {
        if (a.*field.member != b.*field.member) return false;
    }
    return true;
}

} // namespace

TEST(SettingsRecord, DefaultsAreValidSubtleAndCustomGraphics) {
    Settings const s;
    // An empty message is how validation reports that every field is in range.
    EXPECT_EQ(launcher::invalidSetting(s), "");
    EXPECT_EQ(launcher::postFxPreset(s.postFx), 1);
    EXPECT_TRUE(samePostFx(s.postFx, launcher::postFxPresets[1]));
    EXPECT_EQ(launcher::graphicsPreset(s), 3);
    // The range descriptors carry their own default next to the record's initial value. These
    // checks keep the two in step, so a change to one needs the same change to the other.
    EXPECT_EQ(launcher::mouseSensitivityRange.defaultValue, s.mouseSensitivity);
    EXPECT_EQ(launcher::stickSensitivityRange.defaultValue, s.stickSensitivity);
    EXPECT_EQ(launcher::stickDeadzoneRange.defaultValue, s.stickDeadzone);
}

TEST(SettingsRecord, PostFxFieldsPointAtTheirNeutralPresetValues) {
    // Preset 0 is every float at its neutral value; a descriptor wired to the
    // wrong member shows up here.
    for (auto const& field : launcher::postFxFields) {
        EXPECT_EQ(launcher::postFxPresets[0].*field.member, field.neutral) << field.name;
    }
}

// Only one message comes back even when several fields are bad, so the cases with two or more bad
// fields pin the order of the checks: integers, then doubles, then post-processing floats.
TEST(SettingsValidation, ReportsTheFirstFieldOutOfRange) {
    struct Case {
        char const* name;
        std::function<void(Settings&)> change;
        char const* message;
    };
    // The message is the label, the value and the inclusive range. The float values used here,
    // such as 0.25f and -2.5f, are exact in binary, so the expected text needs no rounding digits.
    Case const cases[] = {
        {"volume above", [](Settings& s) { s.volume = 101; }, "Volume is 101; allowed range is 0 to 100"},
        {"volume below", [](Settings& s) { s.volume = -1; }, "Volume is -1; allowed range is 0 to 100"},
        {"aspect ratio", [](Settings& s) { s.aspectRatio = 2; }, "Aspect ratio is 2; allowed range is 0 to 1"},
        {"resolution scale first",
         [](Settings& s) {
             s.supersampling = 9;
             s.volume = 101;
         },
         "Resolution scale is 9; allowed range is 1 to 8"},
        {"fmv before volume",
         [](Settings& s) {
             // Volume is assigned first but FMV filtering is reported, so the order comes from the
             // validator and not from the assignments.
             s.volume = 101;
             s.fmvFilter = 4;
         },
         "FMV filtering is 4; allowed range is 0 to 3"},
        {"target fps", [](Settings& s) { s.targetFps = 19; }, "Target frame rate is 19; allowed range is 20 to 360"},
        {"field of view", [](Settings& s) { s.fieldOfView = 111; }, "Field of view is 111; allowed range is 50 to 110"},
        {"draw distance", [](Settings& s) { s.drawDistance = 99; }, "Draw distance is 99; allowed range is 100 to 400"},
        {"int min", [](Settings& s) { s.drawDistance = std::numeric_limits<int>::min(); },
         "Draw distance is -2147483648; allowed range is 100 to 400"},
        {"mouse", [](Settings& s) { s.mouseSensitivity = 12.5; },
         "Mouse sensitivity is 12.5; allowed range is 0.05 to 10"},
        {"mouse just below", [](Settings& s) { s.mouseSensitivity = 0.0499999; },
         "Mouse sensitivity is 0.0499999; allowed range is 0.05 to 10"},
        {"stick infinite", [](Settings& s) { s.stickSensitivity = inf; },
         "Stick sensitivity is inf; allowed range is 0.1 to 5"},
        {"stick negative infinite", [](Settings& s) { s.stickSensitivity = -inf; },
         "Stick sensitivity is -inf; allowed range is 0.1 to 5"},
        {"deadzone nan", [](Settings& s) { s.stickDeadzone = dnan; },
         "Stick deadzone is nan; allowed range is 0 to 0.9"},
        {"ints before doubles",
         [](Settings& s) {
             s.stickDeadzone = dnan;
             s.drawDistance = 401;
         },
         "Draw distance is 401; allowed range is 100 to 400"},
        {"doubles before post-processing",
         [](Settings& s) {
             // Both values are out of range, and the double wins. The value 1.0 is expected as
             // plain "1", without a trailing ".0".
             s.postFx.sharpen = 2.0f;
             s.stickDeadzone = 1.0;
         },
         "Stick deadzone is 1; allowed range is 0 to 0.9"},
        {"grain", [](Settings& s) { s.postFx.grain = 0.25f; }, "Film grain is 0.25; allowed range is 0 to 0.2"},
        {"sharpen before the other floats",
         [](Settings& s) {
             // All three floats exceed their maximum (0.2, 2 and 1), and sharpening must be the
             // one named.
             s.postFx.curvature = 1.0f;
             s.postFx.exposure = 3.0f;
             s.postFx.sharpen = 2.0f;
         },
         "Adaptive sharpening is 2; allowed range is 0 to 1"},
        {"exposure", [](Settings& s) { s.postFx.exposure = -2.5f; }, "Exposure is -2.5; allowed range is -2 to 2"},
        {"contrast", [](Settings& s) { s.postFx.contrast = 0.25f; }, "Contrast is 0.25; allowed range is 0.5 to 1.5"},
        {"saturation nan", [](Settings& s) { s.postFx.saturation = fnan; },
         "Saturation is nan; allowed range is 0 to 2"},
        {"dither", [](Settings& s) { s.postFx.dither = -0.5f; }, "Dithering is -0.5; allowed range is 0 to 1"},
        {"bloom infinite", [](Settings& s) { s.postFx.bloom = finf; }, "Bloom is inf; allowed range is 0 to 1"},
        {"scanlines", [](Settings& s) { s.postFx.scanlines = 1.5f; }, "Scanlines is 1.5; allowed range is 0 to 1"},
        {"mask", [](Settings& s) { s.postFx.mask = 1.25f; }, "RGB mask is 1.25; allowed range is 0 to 1"},
        {"curvature", [](Settings& s) { s.postFx.curvature = 0.5f; }, "Curvature is 0.5; allowed range is 0 to 0.2"},
        {"disabled post-processing is still checked",
         [](Settings& s) {
             // Switching the effects off does not excuse a bad value, since it would take effect
             // once they are switched on again.
             s.postFx.enabled = false;
             s.postFx.mask = 2.0f;
         },
         "RGB mask is 2; allowed range is 0 to 1"},
    };
    for (auto const& c : cases) {
        // A fresh record for each case keeps one case's bad value from masking the next one's
        // message.
        Settings s;
        c.change(s);
        EXPECT_EQ(launcher::invalidSetting(s), c.message) << c.name;
    }
}

// Both ends of each range are inclusive. Together with the rejected neighbours above this fixes
// the limits: a frame rate of 19 fails and 20 passes, a draw distance of 401 fails and 400 passes.
TEST(SettingsValidation, BoundaryValuesPass) {
    struct Case {
        char const* name;
        std::function<void(Settings&)> change;
    };
    Case const cases[] = {
        {"lower integer bounds",
         [](Settings& s) {
             s.aspectRatio = 0;
             s.supersampling = 1;
             s.fmvFilter = 0;
             s.volume = 0;
             s.targetFps = 20;
             s.fieldOfView = 50;
             s.drawDistance = 100;
         }},
        {"upper integer bounds",
         [](Settings& s) {
             s.aspectRatio = 1;
             s.supersampling = 8;
             s.fmvFilter = 3;
             s.volume = 100;
             s.targetFps = 360;
             s.fieldOfView = 110;
             s.drawDistance = 400;
         }},
        {"lower double bounds",
         [](Settings& s) {
             s.mouseSensitivity = 0.05;
             s.stickSensitivity = 0.1;
             s.stickDeadzone = 0.0;
         }},
        {"upper double bounds",
         [](Settings& s) {
             s.mouseSensitivity = 10.0;
             s.stickSensitivity = 5.0;
             s.stickDeadzone = 0.9;
         }},
        {"lower float bounds",
         [](Settings& s) {
             // The limits come from the descriptors themselves, so a newly added field is covered
             // here without an edit.
             for (auto const& f : launcher::postFxFields) s.postFx.*f.member = f.min;
         }},
        {"upper float bounds",
         [](Settings& s) {
             for (auto const& f : launcher::postFxFields) s.postFx.*f.member = f.max;
         }},
        {"flags take no part",
         [](Settings& s) {
             s.postFx.enabled = false;
             s.postFx.fxaa = true;
             s.widescreen = true;
         }},
    };
    for (auto const& c : cases) {
        Settings s;
        c.change(s);
        EXPECT_EQ(launcher::invalidSetting(s), "") << c.name;
    }
}

// Messages must use a decimal point whatever the process locale is. Formatting that follows the
// locale would give "12,5" here. The test is skipped where the German locale is missing, because
// it could prove nothing there.
TEST(SettingsValidation, MessagesIgnoreTheProcessLocale) {
    DecimalCommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    Settings s;
    s.mouseSensitivity = 12.5;
    // The text has to be built before restore() is called; the comparison can wait until
    // afterwards.
    std::string const message = launcher::invalidSetting(s);
    locale.restore();
    EXPECT_EQ(message, "Mouse sensitivity is 12.5; allowed range is 0.05 to 10");
}

TEST(PostFxPresets, RecognisesOnlyExactRows) {
    // Works on a copy of the row, so a case cannot alter the shared table. The index is not
    // checked here, and callers pass 0 to 2.
    auto with = [](int preset, std::function<void(PostFx&)> const& change) {
        PostFx fx = launcher::postFxPresets[static_cast<std::size_t>(preset)];
        change(fx);
        return fx;
    };
    struct Case {
        char const* name;
        PostFx fx;
        int expected;
    };
    // The three untouched rows map to their own index, and each later case changes a single field
    // and must give 3. Flags count as much as floats. In the contrast case 1.05f moves to the next
    // float up, about 0.00000012 higher, so a comparison with a tolerance would fail. The NaN mask
    // equals no row's value.
    Case const cases[] = {
        {"off", launcher::postFxPresets[0], 0},
        {"subtle", launcher::postFxPresets[1], 1},
        {"crt", launcher::postFxPresets[2], 2},
        {"subtle values but disabled", with(1, [](PostFx& f) { f.enabled = false; }), 3},
        {"neutral values but enabled", with(0, [](PostFx& f) { f.enabled = true; }), 3},
        {"subtle with exposure", with(1, [](PostFx& f) { f.exposure = 0.01f; }), 3},
        {"crt with fxaa", with(2, [](PostFx& f) { f.fxaa = true; }), 3},
        {"off with sharpen", with(0, [](PostFx& f) { f.sharpen = 0.5f; }), 3},
        {"off with one non-neutral value", with(0, [](PostFx& f) { f.curvature = 0.01f; }), 3},
        {"subtle contrast one step off", with(1, [](PostFx& f) { f.contrast = std::nextafter(1.05f, 2.0f); }), 3},
        {"crt with a nan", with(2, [](PostFx& f) { f.mask = fnan; }), 3},
    };
    for (auto const& c : cases) EXPECT_EQ(launcher::postFxPreset(c.fx), c.expected) << c.name;
}

TEST(PostFxPresets, ApplyingOverwritesTheWholeRecord) {
    // Stops before 3, which has no row in the table to compare with.
    for (int preset = 0; preset < 3; ++preset) {
        PostFx fx;
        fx.exposure = 1.0f;
        fx.sharpen = 0.5f;
        fx.fxaa = true;
        // Starts the flag opposite to the row for off, which is disabled, and subtle, which is
        // enabled. Applying a preset without writing the flag would therefore fail.
        fx.enabled = preset == 0;
        launcher::applyPostFxPreset(fx, preset);
        EXPECT_TRUE(samePostFx(fx, launcher::postFxPresets[static_cast<std::size_t>(preset)])) << preset;
        EXPECT_EQ(launcher::postFxPreset(fx), preset);
    }
    // Applying the custom index must leave the user's own values as they were.
    PostFx custom;
    custom.bloom = 0.5f;
    PostFx const before = custom;
    launcher::applyPostFxPreset(custom, 3);
    EXPECT_TRUE(samePostFx(custom, before));
}

TEST(GraphicsPresets, RecognisesTheFourFieldsOnly) {
    // These four fields alone decide the graphics preset: supersampling, texture filtering,
    // geometry correction and perspective texturing. The volume, antialiasing and post-processing
    // values that follow are set to show that they do not affect the match.
    Settings balanced;
    balanced.supersampling = 2;
    balanced.textureFiltering = true;
    balanced.geometryCorrection = true;
    balanced.perspectiveTexturing = false;
    balanced.volume = 3;
    balanced.antialiasing = true;
    balanced.postFx.enabled = false;
    EXPECT_EQ(launcher::graphicsPreset(balanced), 1);

    Settings custom = balanced;
    // One differing field out of the four is enough to turn the result from 1 into 3.
    custom.perspectiveTexturing = true;
    EXPECT_EQ(launcher::graphicsPreset(custom), 3);

    for (int preset = 0; preset < 3; ++preset) {
        Settings s;
        // An unrelated setting must survive applying a preset, unlike post-processing presets,
        // which replace their whole record.
        s.volume = 42;
        launcher::applyGraphicsPreset(s, preset);
        EXPECT_EQ(launcher::graphicsPreset(s), preset);
        EXPECT_EQ(s.volume, 42);
    }

    // Index 3 must not write a preset's values. Row 1, for example, would leave supersampling at 2
    // and perspective texturing off, and both would fail here.
    Settings s;
    launcher::applyGraphicsPreset(s, 3);
    EXPECT_EQ(s.supersampling, 3);
    EXPECT_TRUE(s.textureFiltering);
    EXPECT_TRUE(s.perspectiveTexturing);
}

TEST(PostFxField, FindsByExactName) {
    auto const& mask = launcher::postFxField("mask");
    EXPECT_STREQ(mask.label, "RGB mask");
    // Comparing the member pointer proves that the name leads to the right field, not just to the
    // right label.
    EXPECT_EQ(mask.member, &PostFx::mask);
    // Lookup does not accept the display label, other letter case or a trailing space.
    for (char const* bad : {"RGB mask", "Mask", "mask ", ""}) {
        try {
            (void)launcher::postFxField(bad);
            // Records a failure without leaving the test, so the remaining names are still tried.
            ADD_FAILURE() << "no throw for '" << bad << "'";
        } catch (std::logic_error const& e) {
            // The message ends with the name exactly as passed, so "mask " keeps its trailing
            // space.
            EXPECT_EQ(std::string(e.what()), std::string("Unknown post-processing field ") + bad);
        }
    }
}
