// The Graphics page through ImGui: what each control shows and edits, the
// presets derived from the record, the controls that another one disables,
// typed values held to their ranges, and the unsaved-changes flag.
#include "page_fixture.hpp"
#include "settings/graphics_page.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using launcher::PostFx;
using launcher::Settings;
using settings_pages::PageFixture;

namespace {

// The fixture draws the Graphics page alone, at the default scale or at the one given. Tests reach
// the record through settings and the unsaved-changes flag through dirty.
struct Graphics : PageFixture {
    Graphics() : PageFixture(launcher::drawGraphicsPage) {}
    explicit Graphics(float uiScale) : PageFixture(launcher::drawGraphicsPage, uiScale) {}
};

// The sliders that grey out when post-processing is off. FXAA greys out with them but is a tick
// box, so it is not listed here and the tests that need it add it themselves.
std::vector<char const*> const postFxSliders = {
    "Adaptive sharpening", "Exposure", "Contrast",  "Saturation", "Film grain",
    "Dithering",           "Bloom",    "Scanlines", "RGB mask",   "Curvature"};

} // namespace

// A control in a closed section is not found at all, so finding "Depth buffer" but none of the
// three others shows which sections start open. The texts that follow are those of a default
// Settings record.
TEST(GraphicsPage, ShowsTheRecordInItsFormatsWithOnlyLightingOpenAtFirst) {
    Graphics f;
    EXPECT_NE(f.ui.find("Depth buffer"), nullptr);
    for (char const* closed : {"Field of view", "VSync", "Enable post-processing"})
        EXPECT_EQ(f.ui.find(closed), nullptr) << closed;

    f.openEverySection();
    for (char const* shown : {
             "{ 16:9 } Aspect ratio",
             "{ Windowed } Display mode",
             "{ Custom } Quality preset", // resolution scale 3 is no preset
             "{ 3x } Resolution scale",
             "{ Nearest } Output filtering",
             "{ Nearest } FMV filtering",
             "{ 56 deg } Field of view",
             "{ 100% } Draw distance",
             "[x] VSync",
             "{ 144 fps } Target frame rate",
             "[x] Enable post-processing",
             "{ Subtle } Effect preset",
             "{ 0.00 } Adaptive sharpening",
             "{ +0.00 stops } Exposure",
             "{ 1.05x } Contrast",
             "{ 0.90x } Saturation",
             "{ 0.008 } Film grain",
             "{ 0.10 } Dithering",
             "{ 0.08 } Scanlines",
         })
        EXPECT_TRUE(f.ui.shows(shown)) << shown;
}

// A list may grow beyond its nominal width to fit its longest choice, so for lists the scaled
// width is a lower bound. Sliders must match it exactly: at scale 2 "Field of view" measures 230 *
// 2 = 460.
TEST(GraphicsPage, ControlWidthsFollowTheInterfaceScale) {
    struct Case {
        char const* label;
        float width; // at scale 1
        bool widens; // a list whose longest choice may need more than that
    };
    std::vector<Case> cases = {{"Aspect ratio", 160, true},       {"Display mode", 210, true},
                               {"Quality preset", 210, true},     {"Resolution scale", 210, false},
                               {"Output filtering", 210, true},   {"FMV filtering", 210, true},
                               {"Field of view", 230, false},     {"Draw distance", 230, false},
                               {"Target frame rate", 230, false}, {"Effect preset", 210, true}};
    // The effect sliders share one width, so they are added from the common list instead of being
    // spelled out again.
    for (char const* slider : postFxSliders) cases.push_back({slider, 210, false});
    for (float scale : {1.0f, 2.0f}) {
        Graphics f(scale);
        f.openEverySection();
        for (Case const& c : cases) {
            // The recorded rectangle is the frame, without the label beside it.
            float const width = f.control(c.label).rect.GetWidth();
            if (c.widens)
                EXPECT_GE(width, c.width * scale) << c.label << " at scale " << scale;
            else
                EXPECT_FLOAT_EQ(width, c.width * scale) << c.label << " at scale " << scale;
        }
    }
}

// The record has no field for the preset. The page compares four fields with the presets, so the
// combo shows "Custom" as soon as they fit none of them, and choosing a preset writes those four.
TEST(GraphicsPage, QualityPresetIsDerivedFromTheRecordAndAppliedOnChoice) {
    Graphics f;
    f.choose("Quality preset", "Balanced");
    Settings expected;
    expected.supersampling = 2;
    expected.textureFiltering = true;
    expected.geometryCorrection = true;
    expected.perspectiveTexturing = false;
    EXPECT_EQ(f.settings, expected);
    EXPECT_TRUE(f.dirty);
    // The combo drew its face before the choice; the next frame shows it.
    f.ui.frame();
    EXPECT_EQ(f.line("Quality preset"), "{ Balanced } Quality preset");
    EXPECT_EQ(f.line("Perspective-correct textures"), "[ ] Perspective-correct textures");

    // The three flags still have their Balanced values. Moving the scale from 2 to 3 is enough to
    // leave the preset.
    f.typeInto("Resolution scale", "3");
    EXPECT_EQ(f.settings.supersampling, 3);
    f.ui.frame();
    EXPECT_EQ(f.line("Quality preset"), "{ Custom } Quality preset");

    // Balanced left this flag off, and the preset chosen next wants it off too. Ticking it first
    // makes sure that the preset really clears it.
    f.click("Perspective-correct textures");
    f.choose("Quality preset", "Original / performance");
    expected.supersampling = 1;
    expected.textureFiltering = false;
    expected.geometryCorrection = false;
    EXPECT_EQ(f.settings, expected);

    // A record that arrives matching a preset (loaded, or edited elsewhere)
    // shows it at once.
    f.settings.supersampling = 4;
    // Together with a scale of 4 these flags are the High quality preset. They are written
    // straight into the record, without the page, so the combo can only know it by comparing.
    f.settings.textureFiltering = f.settings.geometryCorrection = f.settings.perspectiveTexturing = true;
    f.ui.frame();
    EXPECT_EQ(f.line("Quality preset"), "{ High quality } Quality preset");
}

// Unlike the quality preset, an effect preset covers the whole postFx record, the enable flag
// included. Clearing that flag by hand therefore leaves the Subtle preset even though the effect
// values stay as they were.
TEST(GraphicsPage, EffectPresetFollowsTheEnableTickAndOverwritesTheWholeRecord) {
    Graphics f;
    f.open("Post-processing", "Enable post-processing");
    f.click("Enable post-processing");
    // Off with the Subtle values is no preset, and every effect greys out.
    EXPECT_EQ(f.line("Effect preset"), "{ Custom } Effect preset");
    EXPECT_TRUE(f.ui.item("FXAA").disabled());
    for (char const* slider : postFxSliders) EXPECT_TRUE(f.ui.item(slider).disabled()) << slider;

    // The combo itself must stay usable while the effects are greyed, or no preset could be chosen
    // from this state.
    f.choose("Effect preset", "Original (off)");
    EXPECT_EQ(f.settings.postFx, launcher::postFxPresets[0]);
    f.ui.frame();
    EXPECT_EQ(f.line("Effect preset"), "{ Original (off) } Effect preset");

    // From a custom look that no preset row has (FXAA, exposure, sharpening),
    // a preset still replaces every value, the enable tick included.
    f.click("Enable post-processing");
    // The effects were greyed by "Original (off)", so post-processing has to be on again before
    // these edits can take hold.
    f.click("FXAA");
    f.typeInto("Exposure", "0.5");
    f.typeInto("Adaptive sharpening", "0.3");
    f.ui.frame();
    EXPECT_EQ(f.line("Effect preset"), "{ Custom } Effect preset");
    f.choose("Effect preset", "CRT");
    // The comparison takes in the whole record, so an exposure, sharpening or FXAA value left over
    // from the custom look would fail here.
    EXPECT_EQ(f.settings.postFx, launcher::postFxPresets[2]);
    f.ui.frame();
    EXPECT_EQ(f.line("Effect preset"), "{ CRT } Effect preset");
    EXPECT_EQ(f.line("FXAA"), "[ ] FXAA");
    EXPECT_EQ(f.line("Exposure"), "{ +0.00 stops } Exposure");
}

// "Custom" has no values to apply, so choosing it changes only the dirty flag. The combo then goes
// back to the preset's name, because its face is worked out from the record and the record still
// matches.
TEST(GraphicsPage, ChoosingCustomCountsAsAnEditButChoosingTheShownPresetDoesNot) {
    struct Case {
        char const* combo;
        char const* shown;
    };
    for (Case c : {Case{"Quality preset", "Balanced"}, Case{"Effect preset", "Subtle"}}) {
        SCOPED_TRACE(c.combo);
        Graphics f;
        f.open("Post-processing", "Enable post-processing");
        // The other two quality fields are on by default, so a scale of 2 without perspective
        // texturing completes Balanced. The effect record needs no preparation: its defaults are
        // the Subtle preset.
        f.settings.supersampling = 2;
        f.settings.perspectiveTexturing = false; // Balanced
        f.ui.frame();
        Settings const before = f.settings;

        f.choose(c.combo, c.shown);
        EXPECT_EQ(f.settings, before);
        EXPECT_FALSE(f.dirty);

        f.choose(c.combo, "Custom");
        EXPECT_EQ(f.settings, before);
        EXPECT_TRUE(f.dirty);
        f.ui.frame();
        EXPECT_EQ(f.line(c.combo), std::string("{ ") + c.shown + " } " + c.combo);
    }
}

// The disabling control comes first on the page, so its dependants follow
// it in the frame of the change; VSync stands above its switch and follows
// one frame later.
TEST(GraphicsPage, ControlsDisabledByAnotherFollowItInTheFrameOfTheChange) {
    // prepare puts the page in the state before the change and act makes the change. disabledAfter
    // is what the dependants must be afterwards, and the loop also requires the opposite
    // beforehand.
    struct Case {
        char const* name;
        std::function<void(Graphics&)> prepare;
        std::function<void(Graphics&)> act;
        std::vector<char const*> dependants;
        bool disabledAfter;
    };
    std::vector<char const*> effects = postFxSliders;
    effects.push_back("FXAA");
    // The switches come in pairs, one case for each direction, so a dependant that is stuck greyed
    // or stuck enabled fails one of the two. The effects answer to both the enable tick and the
    // preset combo, since either can change the same flag.
    Case const cases[] = {
        {"widescreen on",
         [](Graphics&) {},
         [](Graphics& f) { f.click("Widescreen (experimental)"); },
         {"Aspect ratio"},
         false},
        {"widescreen off",
         [](Graphics& f) { f.settings.widescreen = true; },
         [](Graphics& f) { f.click("Widescreen (experimental)"); },
         {"Aspect ratio"},
         true},
        {"linear output",
         [](Graphics&) {},
         [](Graphics& f) { f.choose("Output filtering", "Linear"); },
         {"FMV filtering"},
         false},
        {"nearest output",
         [](Graphics& f) { f.settings.antialiasing = true; },
         [](Graphics& f) { f.choose("Output filtering", "Nearest"); },
         {"FMV filtering"},
         true},
        {"frame rate locked",
         [](Graphics&) {},
         [](Graphics& f) { f.click("Unlock frame rate"); },
         {"Target frame rate", "Smooth camera", "Smooth objects"},
         true},
        {"frame rate unlocked",
         [](Graphics& f) { f.settings.frameUnlock = false; },
         [](Graphics& f) { f.click("Unlock frame rate"); },
         {"Target frame rate", "Smooth camera", "Smooth objects"},
         false},
        {"post-processing off", [](Graphics&) {}, [](Graphics& f) { f.click("Enable post-processing"); }, effects,
         true},
        {"post-processing on", [](Graphics& f) { f.settings.postFx.enabled = false; },
         [](Graphics& f) { f.click("Enable post-processing"); }, effects, false},
        {"preset off", [](Graphics&) {}, [](Graphics& f) { f.choose("Effect preset", "Original (off)"); }, effects,
         true},
        {"preset on", [](Graphics& f) { f.settings.postFx = launcher::postFxPresets[0]; },
         [](Graphics& f) { f.choose("Effect preset", "CRT"); }, effects, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics f;
        f.openEverySection();
        c.prepare(f);
        // prepare may have written to the record directly, and the page has to be drawn once more
        // before its controls reflect that.
        f.ui.frame();
        // Without this check a dependant that was already in its final state would pass although
        // the change had no effect on it.
        for (char const* d : c.dependants) ASSERT_EQ(f.control(d).disabled(), !c.disabledAfter) << d;
        c.act(f);
        // The change must have happened in the last frame drawn. If a further frame had followed,
        // a dependant that lags one frame behind would look as if it had kept up.
        ASSERT_TRUE(f.changedInLastFrame());
        for (char const* d : c.dependants) EXPECT_EQ(f.control(d).disabled(), c.disabledAfter) << d;
    }
}

// The text stands after its tick box on the page, so it is drawn from the new value in the same
// frame. The old text must be gone, not merely joined by the new one.
TEST(GraphicsPage, AHelpLineFollowsWidescreenInTheFrameOfTheChange) {
    Graphics f;
    EXPECT_TRUE(f.ui.shows("Original 4:3 presentation. Your wide-ratio preference is remembered."));
    f.click("Widescreen (experimental)");
    ASSERT_TRUE(f.changedInLastFrame());
    EXPECT_TRUE(f.ui.shows("Wider 3D projection into the original-width framebuffer. HUD and menus stretch to fill. "
                           "Increase resolution scale for a sharper image."));
    EXPECT_FALSE(f.ui.shows("Original 4:3 presentation."));
}

TEST(GraphicsPage, VSyncGreysTheFrameAfterUnlockingAndKeepsItsTick) {
    Graphics f;
    f.open("Frame pacing", "VSync");
    // Frame unlock is on by default, which greys VSync. It is switched off here so that the click
    // below is the one that greys it.
    f.settings.frameUnlock = false;
    f.ui.frame();
    EXPECT_FALSE(f.ui.item("VSync").disabled());
    f.click("Unlock frame rate");
    // VSync was already drawn when the switch below it changed, so the new state shows only after
    // one more frame.
    f.ui.frame();
    EXPECT_TRUE(f.ui.item("VSync").disabled());
    // The tick shows the player's stored choice, not whether vsync is in effect. A click on the
    // greyed box must leave both the field and the tick alone.
    f.click("VSync");
    EXPECT_TRUE(f.settings.vsync);
    EXPECT_EQ(f.line("VSync"), "[x] VSync");
}

// Greying a control must not reset what it holds, so the choice is still there when the control
// comes back. The test first sets values other than the defaults, then greys their controls, and
// then tries to change them.
TEST(GraphicsPage, DisabledDependantsKeepTheirValuesAndCannotBeChanged) {
    Graphics f;
    f.openEverySection();
    // Both combos are greyed by default. Their switches have to be on, and drawn once, before a
    // choice can be made in them.
    f.settings.widescreen = true;
    f.settings.antialiasing = true;
    f.ui.frame();
    f.choose("Aspect ratio", "21:9");
    f.choose("FMV filtering", "Sharp");
    // From here on the controls are greyed again, each by its own switch: the aspect ratio by
    // widescreen, the FMV filter by nearest output, the effects by the enable tick and the pacing
    // controls by frame unlock.
    f.click("Widescreen (experimental)");
    f.choose("Output filtering", "Nearest");
    f.click("Enable post-processing");
    f.click("Unlock frame rate");
    // Taken after the four switches have changed, so any difference from this copy comes from the
    // attempts below.
    Settings const greyed = f.settings;
    EXPECT_EQ(greyed.aspectRatio, 1);
    EXPECT_EQ(greyed.fmvFilter, 2);
    EXPECT_EQ(f.line("FMV filtering"), "{ Sharp } FMV filtering");

    for (char const* combo : {"Aspect ratio", "FMV filtering"}) {
        // A combo opens its list a frame after the click. "16:9" and "Bicubic" are choices other
        // than the ones now shown, so finding either would mean that a list is open.
        f.click(combo);
        f.ui.frame();
        EXPECT_EQ(f.ui.find("16:9"), nullptr) << combo << " opened";
        EXPECT_EQ(f.ui.find("Bicubic"), nullptr) << combo << " opened";
    }
    for (char const* control : {"Target frame rate", "Smooth camera", "Smooth objects", "FXAA", "Bloom"})
        f.click(control);
    // Typing into a slider goes through text entry, a different way in than clicking, so it needs
    // its own attempt.
    f.typeInto("Target frame rate", "60");
    f.typeInto("Bloom", "0.5");
    EXPECT_EQ(f.settings, greyed);
}

// A slider's range does not by itself limit typed numbers in ImGui, so the page has to see to it.
// Each case types a value outside the range and expects the nearer end, for example 500 for a draw
// distance that ends at 400.
TEST(GraphicsPage, TypedValuesAreHeldToTheSliderRange) {
    struct Case {
        char const* slider;
        char const* typed;
        std::function<void(Settings&)> expect;
    };
    Case const cases[] = {
        {"Draw distance", "500", [](Settings& s) { s.drawDistance = 400; }},
        {"Field of view", "10", [](Settings& s) { s.fieldOfView = 50; }},
        {"Resolution scale", "0", [](Settings& s) { s.supersampling = 1; }},
        {"Resolution scale", "12", [](Settings& s) { s.supersampling = 8; }},
        {"Target frame rate", "1000", [](Settings& s) { s.targetFps = 360; }},
        {"Exposure", "-9", [](Settings& s) { s.postFx.exposure = -2.0f; }},
        {"Film grain", "5", [](Settings& s) { s.postFx.grain = 0.2f; }},
        {"Curvature", "1", [](Settings& s) { s.postFx.curvature = 0.2f; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " " + c.typed);
        Graphics f;
        f.openEverySection();
        f.typeInto(c.slider, c.typed);
        // Starts from the defaults and sets the one field that was typed, so the comparison also
        // shows that no other field moved.
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(f.settings, expected);
        EXPECT_TRUE(f.dirty);
        // Ties the page to the rules for a valid record: the end of a slider must itself be a
        // value that validation accepts.
        EXPECT_TRUE(launcher::invalidSetting(f.settings).empty());
    }
}

TEST(GraphicsPage, AfterAFailedPreferencesLoadEveryControlIsGreyedAndNothingChanges) {
    Graphics f;
    f.openEverySection();
    // Counted while the page is still enabled, so the assertion below can tell greying from
    // hiding: the same number of controls must still be there.
    std::size_t const controls = f.pageItems().size();
    f.context.preferencesLoaded = false;
    f.ui.frame();
    std::vector<uitest::Item> const items = f.pageItems();
    ASSERT_EQ(items.size(), controls);
    for (uitest::Item const& i : items) EXPECT_TRUE(i.disabled()) << "\"" << i.label << "\" is enabled";

    // Clicks the positions recorded above. They stay right only as long as nothing on the page
    // opens, closes or moves, which is what is being tested.
    for (uitest::Item const& i : items) {
        f.ui.clickAt(i.centre());
        f.ui.frame(); // a combo would open now
    }
    // Clicking alone would not show that text entry is blocked too, so a few sliders are also
    // typed into. The value 2 differs from the default of all four.
    for (char const* slider : {"Resolution scale", "Draw distance", "Target frame rate", "Bloom"})
        f.typeInto(slider, "2");
    f.ui.frame();
    EXPECT_EQ(f.settings, Settings{});
    EXPECT_FALSE(f.dirty);
    EXPECT_EQ(f.pageItems().size(), items.size()) << "a section opened or closed";
}

// Covers the page control by control. Each case starts from a default record, and the full
// comparison means that a control wired to the wrong field fails twice over: its own field is
// unchanged and another one is not.
TEST(GraphicsPage, EveryChangeSetsDirtyAndEditsOnlyItsOwnField) {
    struct Case {
        char const* name;
        std::function<void(Graphics&)> act;
        std::function<void(Settings&)> change;
    };
    // These three helpers build the action for a case. They capture their arguments by copy
    // because the action runs long after the helper has returned; the pointers stay valid since
    // they refer to string literals.
    auto click = [](char const* label) { return [label](Graphics& f) { f.click(label); }; };
    auto choose = [](char const* combo, char const* item) {
        return [combo, item](Graphics& f) { f.choose(combo, item); };
    };
    auto type = [](char const* slider, char const* text) {
        return [slider, text](Graphics& f) { f.typeInto(slider, text); };
    };
    // The values are chosen to differ from the defaults, or dirty would not be set. High quality
    // changes just the scale, from 3 to 4, because the default record already has its three flags
    // on. The typed fractions are compared as floats with the same literal, so they must match
    // exactly.
    std::vector<Case> const cases = {
        {"Widescreen (experimental)", click("Widescreen (experimental)"), [](Settings& s) { s.widescreen = true; }},
        {"Aspect ratio",
         [](Graphics& f) {
             // The aspect ratio is greyed until widescreen is on, so the case needs two edits and
             // its expected record holds both.
             f.click("Widescreen (experimental)");
             f.choose("Aspect ratio", "21:9");
         },
         [](Settings& s) { s.widescreen = true, s.aspectRatio = 1; }},
        {"Display mode", choose("Display mode", "Fullscreen (desktop)"), [](Settings& s) { s.fullscreen = true; }},
        {"Quality preset", choose("Quality preset", "High quality"), [](Settings& s) { s.supersampling = 4; }},
        {"Resolution scale", type("Resolution scale", "5"), [](Settings& s) { s.supersampling = 5; }},
        {"World texture filtering", click("World texture filtering"), [](Settings& s) { s.textureFiltering = false; }},
        {"Output filtering", choose("Output filtering", "Linear"), [](Settings& s) { s.antialiasing = true; }},
        {"FMV filtering",
         [](Graphics& f) {
             // The FMV filter can be chosen only with linear output, so that switch comes first
             // and counts in the expected record.
             f.choose("Output filtering", "Linear");
             f.choose("FMV filtering", "Bicubic");
         },
         [](Settings& s) { s.antialiasing = true, s.fmvFilter = 3; }},
        {"Geometry correction", click("Geometry correction"), [](Settings& s) { s.geometryCorrection = false; }},
        {"Perspective-correct textures", click("Perspective-correct textures"),
         [](Settings& s) { s.perspectiveTexturing = false; }},
        {"Depth buffer", click("Depth buffer"), [](Settings& s) { s.depthBuffer = false; }},
        {"Ambient occlusion", click("Ambient occlusion"), [](Settings& s) { s.ambientOcclusion = false; }},
        {"Per-pixel lighting", click("Per-pixel lighting"), [](Settings& s) { s.perPixelLighting = false; }},
        {"Smooth fog", click("Smooth fog"), [](Settings& s) { s.smoothFog = false; }},
        {"Field of view typed", type("Field of view", "90"), [](Settings& s) { s.fieldOfView = 90; }},
        {"Field of view dragged to its left end",
         [](Graphics& f) {
             // A click on a slider sets the value under the mouse. Two pixels in from the left
             // edge is still the lowest position, so the result is the bottom of the range, 50.
             ImRect const r = f.ui.item("Field of view").rect;
             f.ui.clickAt(ImVec2(r.Min.x + 2, r.GetCenter().y));
         },
         [](Settings& s) { s.fieldOfView = 50; }},
        {"Draw distance", type("Draw distance", "250"), [](Settings& s) { s.drawDistance = 250; }},
        {"VSync",
         [](Graphics& f) {
             // VSync is greyed while frame unlock is on, and it becomes usable only in the frame
             // after the switch. Without the extra frame the click would land on a greyed box.
             f.click("Unlock frame rate");
             f.ui.frame();
             f.click("VSync");
         },
         [](Settings& s) { s.frameUnlock = false, s.vsync = false; }},
        {"Unlock frame rate", click("Unlock frame rate"), [](Settings& s) { s.frameUnlock = false; }},
        {"Target frame rate", type("Target frame rate", "60"), [](Settings& s) { s.targetFps = 60; }},
        {"Smooth camera", click("Smooth camera"), [](Settings& s) { s.smoothCamera = false; }},
        {"Smooth objects", click("Smooth objects"), [](Settings& s) { s.smoothObjects = false; }},
        {"Low-latency input", click("Low-latency input"), [](Settings& s) { s.lowLatency = false; }},
        {"Enable post-processing", click("Enable post-processing"), [](Settings& s) { s.postFx.enabled = false; }},
        {"Effect preset", choose("Effect preset", "CRT"), [](Settings& s) { s.postFx = launcher::postFxPresets[2]; }},
        {"FXAA", click("FXAA"), [](Settings& s) { s.postFx.fxaa = true; }},
        {"Adaptive sharpening", type("Adaptive sharpening", "0.5"), [](Settings& s) { s.postFx.sharpen = 0.5f; }},
        {"Exposure", type("Exposure", "-1.5"), [](Settings& s) { s.postFx.exposure = -1.5f; }},
        {"Contrast", type("Contrast", "1.25"), [](Settings& s) { s.postFx.contrast = 1.25f; }},
        {"Saturation", type("Saturation", "1.5"), [](Settings& s) { s.postFx.saturation = 1.5f; }},
        {"Film grain", type("Film grain", "0.125"), [](Settings& s) { s.postFx.grain = 0.125f; }},
        {"Dithering", type("Dithering", "0.5"), [](Settings& s) { s.postFx.dither = 0.5f; }},
        {"Bloom", type("Bloom", "0.75"), [](Settings& s) { s.postFx.bloom = 0.75f; }},
        {"Scanlines", type("Scanlines", "0.25"), [](Settings& s) { s.postFx.scanlines = 0.25f; }},
        {"RGB mask", type("RGB mask", "0.5"), [](Settings& s) { s.postFx.mask = 0.5f; }},
        {"Curvature", type("Curvature", "0.125"), [](Settings& s) { s.postFx.curvature = 0.125f; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics f;
        f.openEverySection();
        // If opening a section set the flag, the check for dirty at the end of the loop would pass
        // whatever the control did.
        ASSERT_FALSE(f.dirty) << "opening the sections";
        c.act(f);
        Settings expected;
        c.change(expected);
        EXPECT_EQ(f.settings, expected);
        EXPECT_TRUE(f.dirty);
    }
}

// The flag has to follow real changes to the record, not mere activity on the page. It must not be
// set by these actions, and a flag that is already set must not be cleared by them either.
TEST(GraphicsPage, InteractionsThatChangeNothingLeaveDirtyAsItWas) {
    struct Case {
        char const* name;
        std::function<void(Graphics&)> act;
    };
    // The draw distance starts at 100, the lower end of its slider, so typing 50 is held to the
    // value it already has. The 5 that comes up on the way is held there as well, and nothing has
    // changed at any point.
    Case const cases[] = {
        {"hovering every control",
         [](Graphics& f) {
             // Moves the mouse over the controls one after another without pressing a button, as
             // hovering alone must not edit anything.
             for (uitest::Item const& i : f.pageItems()) f.ui.moveMouse(i.centre());
         }},
        {"opening a combo and leaving it",
         [](Graphics& f) {
             f.click("Display mode");
             f.ui.press(ImGuiKey_Escape);
         }},
        {"choosing the shown item", [](Graphics& f) { f.choose("Output filtering", "Nearest"); }},
        {"typing nothing",
         [](Graphics& f) {
             // Opens the slider's text entry and confirms it with the number untouched. Enter must
             // not count as an edit, nor may the displayed text, once read back, alter the value.
             f.ui.ctrlClick("Field of view");
             f.ui.press(ImGuiKey_Enter);
         }},
        {"typing past the end of a slider at its end", [](Graphics& f) { f.typeInto("Draw distance", "50"); }},
        {"clicking greyed controls",
         [](Graphics& f) {
             // In a default record VSync is greyed by frame unlock, the FMV filter by nearest
             // output and the aspect ratio by widescreen being off. The extra frames give a combo
             // time to open if it wrongly took the click.
             f.click("VSync");
             f.click("FMV filtering");
             f.ui.frame();
             f.click("Aspect ratio");
             f.ui.frame();
         }},
        {"closing and opening sections",
         [](Graphics& f) {
             // Two clicks close the section and open it again, so the page ends as it began.
             for (char const* header : {"Lighting and depth", "View", "Frame pacing", "Post-processing"}) {
                 f.ui.click(header);
                 f.ui.click(header);
             }
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs each action with both starting values: false would reveal a flag set without cause,
        // and true one that is overwritten with the result of the latest frame.
        for (bool dirtyBefore : {false, true}) {
            Graphics f;
            f.openEverySection();
            // Set after the sections were opened, so that the clicks of the preparation cannot
            // affect the starting value.
            f.dirty = dirtyBefore;
            c.act(f);
            EXPECT_EQ(f.settings, Settings{});
            EXPECT_EQ(f.dirty, dirtyBefore);
        }
    }
}
