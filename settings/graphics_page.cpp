#include "graphics_page.hpp"

#include "settings.hpp"
#include "ui/combo_width.hpp"
#include "ui/explanatory_text.hpp"
#include "ui/slider.hpp"

#include <imgui.h>

#include <initializer_list>

namespace launcher {

namespace {

// Typed input (Ctrl+click) must stay inside the range as dragging does.
constexpr ImGuiSliderFlags clamped = ImGuiSliderFlags_AlwaysClamp;

bool intSlider(char const* label, std::int32_t& value, Range<std::int32_t> const& range, char const* format,
               float width) {
    ImGui::SetNextItemWidth(width);
    return sliderInt(label, &value, range.min, range.max, format, clamped);
}

bool postFxSlider(PostFx& postFx, char const* name, float width) {
    PostFxField const& field = postFxField(name);
    ImGui::SetNextItemWidth(width);
    return sliderFloat(field.label, &(postFx.*field.member), field.min, field.max, field.format, clamped);
}

// A combo over a flag: the index is derived from the flag every frame.
bool flagCombo(char const* label, bool& flag, char const* items, float width) {
    int index = flag ? 1 : 0;
    ImGui::SetNextItemWidth(comboWidth(items, width));
    if (!ImGui::Combo(label, &index, items)) return false;
    flag = index == 1;
    return true;
}

void presentation(PageContext const& context, Settings& settings, bool& dirty) {
    dirty |= ImGui::Checkbox("Widescreen (experimental)", &settings.widescreen);

    // The ratio is kept while widescreen is off, so turning it back on restores it.
    ImGui::BeginDisabled(!settings.widescreen);
    // Split literals: "\02" would be read as one octal escape.
    char const* const ratios = "16:9\0"
                               "21:9\0";
    ImGui::SetNextItemWidth(comboWidth(ratios, context.narrowItemWidth));
    dirty |= ImGui::Combo("Aspect ratio", &settings.aspectRatio, ratios);
    ImGui::EndDisabled();
    textDisabledWrapped(settings.widescreen ? "Wider 3D projection into the original-width framebuffer. HUD and menus "
                                              "stretch to fill. Increase resolution scale for a sharper image."
                                            : "Original 4:3 presentation. Your wide-ratio preference is remembered.");

    dirty |=
        flagCombo("Display mode", settings.fullscreen, "Windowed\0Fullscreen (desktop)\0", context.graphicsItemWidth);

    // Derived every frame, so an edit that leaves a preset shows "Custom".
    int preset = graphicsPreset(settings);
    char const* const presets = "Original / performance\0Balanced\0High quality\0Custom\0";
    ImGui::SetNextItemWidth(comboWidth(presets, context.graphicsItemWidth));
    if (ImGui::Combo("Quality preset", &preset, presets)) {
        applyGraphicsPreset(settings, preset);
        dirty = true;
    }

    dirty |=
        intSlider("Resolution scale", settings.supersampling, supersamplingRange, "%dx", context.graphicsItemWidth);
    textDisabledWrapped(
        "Scales above 4x consume quadratically more GPU memory; hardware may fall back to a lower scale.");
    dirty |= ImGui::Checkbox("World texture filtering", &settings.textureFiltering);

    dirty |= flagCombo("Output filtering", settings.antialiasing, "Nearest\0Linear\0", context.graphicsItemWidth);
    // FMV filtering only acts on linear output; the choice is kept for when it returns.
    ImGui::BeginDisabled(!settings.antialiasing);
    char const* const fmvFilters = "Nearest\0Bilinear\0Sharp\0Bicubic\0";
    ImGui::SetNextItemWidth(comboWidth(fmvFilters, context.graphicsItemWidth));
    dirty |= ImGui::Combo("FMV filtering", &settings.fmvFilter, fmvFilters);
    ImGui::EndDisabled();
    textDisabledWrapped("FMV filtering requires linear output filtering. Your FMV choice is remembered when output "
                        "filtering is off.");

    dirty |= ImGui::Checkbox("Geometry correction", &settings.geometryCorrection);
    dirty |= ImGui::Checkbox("Perspective-correct textures", &settings.perspectiveTexturing);
}

void lightingAndDepth(Settings& settings, bool& dirty) {
    if (!ImGui::CollapsingHeader("Lighting and depth", ImGuiTreeNodeFlags_DefaultOpen)) return;
    dirty |= ImGui::Checkbox("Depth buffer", &settings.depthBuffer);
    textDisabledWrapped("Hides 3D polygons behind nearer ones instead of trusting the game's draw order.");
    dirty |= ImGui::Checkbox("Ambient occlusion", &settings.ambientOcclusion);
    textDisabledWrapped("Darkens creases and corners using the depth of the 3D scene.");
    dirty |= ImGui::Checkbox("Per-pixel lighting", &settings.perPixelLighting);
    textDisabledWrapped("Recomputes the game's vertex lighting for every pixel.");
    dirty |= ImGui::Checkbox("Smooth fog", &settings.smoothFog);
    textDisabledWrapped("Fades geometry into fog per pixel instead of per polygon.");
}

void view(PageContext const& context, Settings& settings, bool& dirty) {
    if (!ImGui::CollapsingHeader("View")) return;
    float const width = context.bannerHeight; // the same 230 base size
    dirty |= intSlider("Field of view", settings.fieldOfView, fieldOfViewRange, "%d deg", width);
    textDisabledWrapped(
        "Horizontal field of view across a 4:3 frame. 56 is the original. Widescreen adds to it at the sides.");
    dirty |= intSlider("Draw distance", settings.drawDistance, drawDistanceRange, "%d%%", width);
    textDisabledWrapped("How far fog and level culling reach, as a percent of the original. Higher values show more "
                        "of each area and cost more guest CPU time.");
}

void framePacing(PageContext const& context, Settings& settings, bool& dirty) {
    if (!ImGui::CollapsingHeader("Frame pacing")) return;
    // The game ignores vsync while the frame rate is unlocked; the tick is kept for when it is locked again.
    ImGui::BeginDisabled(settings.frameUnlock);
    dirty |= ImGui::Checkbox("VSync", &settings.vsync);
    ImGui::EndDisabled();
    textDisabledWrapped("Synchronize presentation when the display timing supports it. The runtime uses its own pacer "
                        "otherwise. Vsync does not change game speed; use Unlock frame rate for more frames.");
    dirty |= ImGui::Checkbox("Unlock frame rate", &settings.frameUnlock);
    textDisabledWrapped("Draws extra frames between the game's 20 Hz updates at the target rate below. Game speed, "
                        "timers and audio stay stock. Turns driver vsync off while on.");

    ImGui::BeginDisabled(!settings.frameUnlock);
    dirty |= intSlider("Target frame rate", settings.targetFps, targetFpsRange, "%d fps", context.bannerHeight);
    dirty |= ImGui::Checkbox("Smooth camera", &settings.smoothCamera);
    textDisabledWrapped("Interpolates the view between game updates; mouse and stick look apply at once.");
    dirty |= ImGui::Checkbox("Smooth objects", &settings.smoothObjects);
    textDisabledWrapped("Interpolates monsters and objects between game updates.");
    ImGui::EndDisabled();

    dirty |= ImGui::Checkbox("Low-latency input", &settings.lowLatency);
    textDisabledWrapped("Poll input closer to the game's input read to reduce delay.");
}

void postProcessing(PageContext const& context, PostFx& postFx, bool& dirty) {
    if (!ImGui::CollapsingHeader("Post-processing")) return;
    float const width = context.graphicsItemWidth;
    dirty |= ImGui::Checkbox("Enable post-processing", &postFx.enabled);
    textDisabledWrapped("Off by default. Effects apply to the whole game image, including its HUD and menus, on the "
                        "next launch.");

    int preset = postFxPreset(postFx);
    char const* const effects = "Original (off)\0Subtle\0CRT\0Custom\0";
    ImGui::SetNextItemWidth(comboWidth(effects, width));
    if (ImGui::Combo("Effect preset", &preset, effects)) {
        applyPostFxPreset(postFx, preset);
        dirty = true;
    }

    ImGui::BeginDisabled(!postFx.enabled);
    ImGui::TextUnformatted("Anti-aliasing and detail");
    dirty |= ImGui::Checkbox("FXAA", &postFx.fxaa);
    dirty |= postFxSlider(postFx, "sharpen", width);
    textDisabledWrapped(
        "FXAA smooths image edges. Sharpening restores local contrast; both also affect text and menus.");

    ImGui::TextUnformatted("Color grading");
    for (char const* name : {"exposure", "contrast", "saturation"}) dirty |= postFxSlider(postFx, name, width);

    ImGui::TextUnformatted("Texture and glow");
    for (char const* name : {"grain", "dither", "bloom"}) dirty |= postFxSlider(postFx, name, width);
    textDisabledWrapped(
        "Zero disables each effect. Bloom adds a subtle glow around bright pixels; it is not HDR lighting.");

    ImGui::TextUnformatted("CRT presentation");
    for (char const* name : {"scanlines", "mask", "curvature"}) dirty |= postFxSlider(postFx, name, width);
    ImGui::EndDisabled();
}

} // namespace

void drawGraphicsPage(PageContext const& context, Settings& settings, bool& dirty) {
    // Defaults shown after a failed load must not be saved over the player's file.
    ImGui::BeginDisabled(!context.preferencesLoaded);
    ImGui::TextUnformatted("Graphics");
    textDisabledWrapped("Changes apply the next time you launch the game.");
    ImGui::Spacing();
    presentation(context, settings, dirty);
    lightingAndDepth(settings, dirty);
    view(context, settings, dirty);
    framePacing(context, settings, dirty);
    postProcessing(context, settings.postFx, dirty);
    ImGui::EndDisabled();
}

} // namespace launcher
