/*
 * Draws the graphics options with ImGui, building the widgets from the settings record on each
 * call and writing edits straight back into it. drawGraphicsPage wraps five section helpers in one
 * disabled scope and runs them top to bottom, sharing the record and the dirty flag. Flag and
 * preset combos work on a temporary index derived from the record, which changes only once ImGui
 * reports a choice. Because of the fixed order, a control drawn later in a call already sees what
 * an earlier one changed.
 */
#include "graphics_page.hpp"

#include "settings.hpp"
#include "ui/combo_width.hpp"
#include "ui/explanatory_text.hpp"
#include "ui/focus_watch.hpp"
#include "ui/slider.hpp"
#include "ui/translate.hpp"

#include <imgui.h>

#include <initializer_list>
#include <string>

namespace launcher {

namespace {

// Typed input (Ctrl+click) must stay inside the range as dragging does.
constexpr ImGuiSliderFlags clamped = ImGuiSliderFlags_AlwaysClamp;

// The label is held in a local because the slider receives only a pointer into it. The range is
// the same one invalidSetting checks, so a typed 500 for the frame rate ends at the maximum of 360
// and the record can still be saved.
bool intSlider(char const* label, std::int32_t& value, Range<std::int32_t> const& range, char const* format,
               float width) {
    std::string const shown = placeLabel(label, width, width / 2);
    return sliderInt(shown.c_str(), &value, range.min, range.max, format, clamped);
}

// Label, bounds, format and target member all come from the postFxFields row with this name:
// "sharpen" edits postFx.sharpen between 0 and 1. A name without a row makes postFxField throw
// std::logic_error, so add the row before the slider.
bool postFxSlider(PostFx& postFx, char const* name, float width) {
    PostFxField const& field = postFxField(name);
    std::string const shown = placeLabel(_(field.label), width, width / 2);
    return sliderFloat(shown.c_str(), &(postFx.*field.member), field.min, field.max, _(field.format), clamped);
}

// A combo over a flag: the index is derived from the flag every frame.
bool flagCombo(char const* label, bool& flag, char const* items, float width) {
    // Combo writes its choice here and not into the flag, so items must list the false choice
    // first and the true one second.
    int index = flag ? 1 : 0;
    std::string const shown = placeLabel(label, comboWidth(items, width), comboWidth(items, 0.0f));
    bool const changed = ImGui::Combo(shown.c_str(), &index, items);
    // Runs before the early return, so it is called whether or not the choice changed, and with
    // the index Combo has just updated.
    describeCombo(shown.c_str(), items, index);
    if (!changed) return false;
    flag = index == 1;
    return true;
}

void presentation(PageContext const& context, Settings& settings, bool& dirty) {
    // The |= form always runs the widget call. Writing dirty || Checkbox(...) instead would stop
    // drawing the later controls as soon as dirty was set.
    dirty |= ImGui::Checkbox(_("Widescreen (experimental)"), &settings.widescreen);

    // The ratio is kept while widescreen is off, so turning it back on restores it.
    ImGui::BeginDisabled(!settings.widescreen);
    // Split literals: "\02" would be read as one octal escape.
    char const* const ratios = "16:9\0"
                               "21:9\0";
    std::string const ratioLabel =
        placeLabel(_("Aspect ratio"), comboWidth(ratios, context.narrowItemWidth), comboWidth(ratios, 0.0f));
    // The list ends at an empty entry, which the literal's own closing zero supplies after
    // "21:9\0". Positions 0 and 1 are the stored aspectRatio values, so the combo can edit the
    // field directly.
    dirty |= ImGui::Combo(ratioLabel.c_str(), &settings.aspectRatio, ratios);
    describeCombo(ratioLabel.c_str(), ratios, settings.aspectRatio);
    ImGui::EndDisabled();
    textDisabledWrapped(settings.widescreen
                            ? _("Wider 3D projection into the original-width framebuffer. HUD and menus "
                                "stretch to fill. Increase resolution scale for a sharper image.")
                            : _("Original 4:3 presentation. Your wide-ratio preference is remembered."));

    // The temporary string from translatedItems lives until this whole statement ends, so its
    // c_str() stays valid inside flagCombo. Keeping just that pointer in a variable would leave it
    // dangling.
    dirty |=
        flagCombo(_("Display mode"), settings.fullscreen,
                  translatedItems({N_("Windowed"), N_("Fullscreen (desktop)")}).c_str(), context.graphicsItemWidth);

    // Derived every frame, so an edit that leaves a preset shows "Custom".
    int preset = graphicsPreset(settings);
    // The order must match the numbers in graphicsPresets, with "Custom" last at 3. The default
    // record has scale 3, while the rows use 1, 2 and 4, so it shows as "Custom".
    std::string const presets =
        translatedItems({N_("Original / performance"), N_("Balanced"), N_("High quality"), N_("Custom")});
    std::string const presetLabel = placeLabel(
        _("Quality preset"), comboWidth(presets.c_str(), context.graphicsItemWidth), comboWidth(presets.c_str(), 0.0f));
    bool const presetChosen = ImGui::Combo(presetLabel.c_str(), &preset, presets.c_str());
    describeCombo(presetLabel.c_str(), presets.c_str(), preset);
    // The preset goes into the record before the controls below are drawn, so they show its values
    // in the same frame. Choosing "Custom" passes 3, which leaves the record alone but still sets
    // dirty.
    if (presetChosen) {
        applyGraphicsPreset(settings, preset);
        dirty = true;
    }

    // Shown as "3x" for 3. Moving from 4 to 5 under "High quality" makes graphicsPreset return
    // "Custom" on the next call.
    dirty |=
        intSlider(_("Resolution scale"), settings.supersampling, supersamplingRange, "%dx", context.graphicsItemWidth);
    textDisabledWrapped(
        _("Scales above 4x consume quadratically more GPU memory; hardware may fall back to a lower scale."));
    dirty |= ImGui::Checkbox(_("World texture filtering"), &settings.textureFiltering);

    dirty |= flagCombo(_("Output filtering"), settings.antialiasing,
                       translatedItems({N_("Nearest"), N_("Linear")}).c_str(), context.graphicsItemWidth);
    // FMV filtering only acts on linear output; the choice is kept for when it returns.
    ImGui::BeginDisabled(!settings.antialiasing);
    // Positions are fmvFilter values and must follow the order of fmvFilters in settings.hpp,
    // which turns them into the names in the file: 2 is "Sharp" here and "sharp" there.
    std::string const fmvFilters = translatedItems({N_("Nearest"), N_("Bilinear"), N_("Sharp"), N_("Bicubic")});
    std::string const fmvLabel =
        placeLabel(_("FMV filtering"), comboWidth(fmvFilters.c_str(), context.graphicsItemWidth),
                   comboWidth(fmvFilters.c_str(), 0.0f));
    dirty |= ImGui::Combo(fmvLabel.c_str(), &settings.fmvFilter, fmvFilters.c_str());
    describeCombo(fmvLabel.c_str(), fmvFilters.c_str(), settings.fmvFilter);
    ImGui::EndDisabled();
    textDisabledWrapped(_("FMV filtering requires linear output filtering. Your FMV choice is remembered when output "
                          "filtering is off."));

    // This flag and the next one take part in the preset match. At scale 4 with texture filtering
    // and geometry correction on, ticking perspective correction turns "Custom" into "High
    // quality" on the next call.
    dirty |= ImGui::Checkbox(_("Geometry correction"), &settings.geometryCorrection);
    dirty |= ImGui::Checkbox(_("Perspective-correct textures"), &settings.perspectiveTexturing);
}

void lightingAndDepth(Settings& settings, bool& dirty) {
    // A closed header returns before its widgets exist, so the fields and dirty keep their values.
    // No disabled scope has been opened in this function yet, so nothing is left to close.
    if (!ImGui::CollapsingHeader(_("Lighting and depth"), ImGuiTreeNodeFlags_DefaultOpen)) return;
    dirty |= ImGui::Checkbox(_("Depth buffer"), &settings.depthBuffer);
    textDisabledWrapped(_("Hides 3D polygons behind nearer ones instead of trusting the game's draw order."));
    dirty |= ImGui::Checkbox(_("Ambient occlusion"), &settings.ambientOcclusion);
    textDisabledWrapped(_("Darkens creases and corners using the depth of the 3D scene."));
    dirty |= ImGui::Checkbox(_("Per-pixel lighting"), &settings.perPixelLighting);
    textDisabledWrapped(_("Recomputes the game's vertex lighting for every pixel."));
    dirty |= ImGui::Checkbox(_("Smooth fog"), &settings.smoothFog);
    textDisabledWrapped(_("Fades geometry into fog per pixel instead of per polygon."));
}

void view(PageContext const& context, Settings& settings, bool& dirty) {
    if (!ImGui::CollapsingHeader(_("View"))) return;
    float const width = context.bannerHeight; // the same 230 base size
    dirty |= intSlider(_("Field of view"), settings.fieldOfView, fieldOfViewRange, _("%d deg"), width);
    textDisabledWrapped(
        _("Horizontal field of view across a 4:3 frame. 56 is the original. Widescreen adds to it at the sides."));
    // The doubled percent sign is printf's escape, so 100 shows as "100%". As 100 is also the
    // lower bound, the distance can be raised up to 400 but not cut below the original.
    dirty |= intSlider(_("Draw distance"), settings.drawDistance, drawDistanceRange, "%d%%", width);
    textDisabledWrapped(_("How far fog and level culling reach, as a percent of the original. Higher values show more "
                          "of each area and cost more guest CPU time."));
}

void framePacing(PageContext const& context, Settings& settings, bool& dirty) {
    if (!ImGui::CollapsingHeader(_("Frame pacing"))) return;
    // The game ignores vsync while the frame rate is unlocked; the tick is kept for when it is locked again.
    ImGui::BeginDisabled(settings.frameUnlock);
    dirty |= ImGui::Checkbox(_("VSync"), &settings.vsync);
    ImGui::EndDisabled();
    textDisabledWrapped(
        _("Synchronize presentation when the display timing supports it. The runtime uses its own pacer "
          "otherwise. Vsync does not change game speed; use Unlock frame rate for more frames."));
    // Drawn between the two groups that depend on it: a click enables or greys the target-rate
    // controls below at once, while the VSync box above follows on the next call.
    dirty |= ImGui::Checkbox(_("Unlock frame rate"), &settings.frameUnlock);
    textDisabledWrapped(_("Draws extra frames between the game's 20 Hz updates at the target rate below. Game speed, "
                          "timers and audio stay stock. Turns driver vsync off while on."));

    ImGui::BeginDisabled(!settings.frameUnlock);
    dirty |= intSlider(_("Target frame rate"), settings.targetFps, targetFpsRange, _("%d fps"), context.bannerHeight);
    dirty |= ImGui::Checkbox(_("Smooth camera"), &settings.smoothCamera);
    textDisabledWrapped(_("Interpolates the view between game updates; mouse and stick look apply at once."));
    dirty |= ImGui::Checkbox(_("Smooth objects"), &settings.smoothObjects);
    textDisabledWrapped(_("Interpolates monsters and objects between game updates."));
    ImGui::EndDisabled();

    // Sits outside both disabled scopes, so it can be edited whether or not the frame rate is
    // unlocked.
    dirty |= ImGui::Checkbox(_("Low-latency input"), &settings.lowLatency);
    textDisabledWrapped(_("Poll input closer to the game's input read to reduce delay."));
}

void postProcessing(PageContext const& context, PostFx& postFx, bool& dirty) {
    if (!ImGui::CollapsingHeader(_("Post-processing"))) return;
    float const width = context.graphicsItemWidth;
    dirty |= ImGui::Checkbox(_("Enable post-processing"), &postFx.enabled);
    textDisabledWrapped(_("Off by default. Effects apply to the whole game image, including its HUD and menus, on the "
                          "next launch."));

    // Computed after the checkbox because enabled takes part in the match. The default values give
    // 1, "Subtle"; with the box cleared they give 3, "Custom", since preset 0 needs contrast 1.0
    // and they hold 1.05.
    int preset = postFxPreset(postFx);
    std::string const effects = translatedItems({N_("Original (off)"), N_("Subtle"), N_("CRT"), N_("Custom")});
    std::string const effectLabel =
        placeLabel(_("Effect preset"), comboWidth(effects.c_str(), width), comboWidth(effects.c_str(), 0.0f));
    bool const effectChosen = ImGui::Combo(effectLabel.c_str(), &preset, effects.c_str());
    describeCombo(effectLabel.c_str(), effects.c_str(), preset);
    // The whole PostFx is replaced, enabled included, so picking "Original (off)" greys the
    // controls below in this same call.
    if (effectChosen) {
        applyPostFxPreset(postFx, preset);
        dirty = true;
    }

    ImGui::BeginDisabled(!postFx.enabled);
    ImGui::TextUnformatted(_("Anti-aliasing and detail"));
    dirty |= ImGui::Checkbox(_("FXAA"), &postFx.fxaa);
    dirty |= postFxSlider(postFx, "sharpen", width);
    textDisabledWrapped(
        _("FXAA smooths image edges. Sharpening restores local contrast; both also affect text and menus."));

    ImGui::TextUnformatted(_("Color grading"));
    // These names are lookup keys into postFxFields, not display text, and must be spelt exactly
    // as there.
    for (char const* name : {"exposure", "contrast", "saturation"}) dirty |= postFxSlider(postFx, name, width);

    ImGui::TextUnformatted(_("Texture and glow"));
    for (char const* name : {"grain", "dither", "bloom"}) dirty |= postFxSlider(postFx, name, width);
    textDisabledWrapped(
        _("Zero disables each effect. Bloom adds a subtle glow around bright pixels; it is not HDR lighting."));

    ImGui::TextUnformatted(_("CRT presentation"));
    // With these three, all ten rows of postFxFields have a slider. A row added to the table stays
    // off the page until its name is added here as well.
    for (char const* name : {"scanlines", "mask", "curvature"}) dirty |= postFxSlider(postFx, name, width);
    ImGui::EndDisabled();
}

} // namespace

// ImGui cannot re-enable controls inside a disabled scope, so a BeginDisabled(false) in a section
// does not unlock anything while preferencesLoaded is false. Each section must close the scopes it
// opens, or the EndDisabled here would close the wrong one.
void drawGraphicsPage(PageContext const& context, Settings& settings, bool& dirty) {
    // Defaults shown after a failed load must not be saved over the player's file.
    ImGui::BeginDisabled(!context.preferencesLoaded);
    ImGui::TextUnformatted(_("Graphics"));
    textDisabledWrapped(_("Changes apply the next time you launch the game."));
    ImGui::Spacing();
    presentation(context, settings, dirty);
    lightingAndDepth(settings, dirty);
    view(context, settings, dirty);
    framePacing(context, settings, dirty);
    postProcessing(context, settings.postFx, dirty);
    ImGui::EndDisabled();
}

} // namespace launcher
