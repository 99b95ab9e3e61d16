/*
 * Turns the settings into the names and text values of the game's environment. Numbers are written
 * with a decimal point whatever the player's locale, and switches as "1" or "0". The pairs are
 * only returned; nothing here changes the launcher's own environment.
 */
#include "game_environment.hpp"

#include <ios>
#include <locale>
#include <sstream>

namespace launcher {

namespace {

// std::to_string(double) goes through the C locale and would hand the game
// "1,000000" under a decimal-comma locale; the game parses a point.
std::string fixed(double value) {
    // The classic locale is set on this stream alone. Six digits follow the point, so 1.5 gives
    // "1.500000".
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed;
    out.precision(6);
    out << value;
    return out.str();
}

char const* flag(bool on) { return on ? "1" : "0"; }

// A lone "0" when off; otherwise "1" and nine values told apart only by position, so their order
// is part of the format.
std::string postFxList(PostFx const& fx) {
    if (!fx.enabled) return "0";
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Nine significant digits are enough to get the same float back: 0.5 is written "0.5" and 0.1f
    // "0.100000001".
    out.precision(9);
    out << "1";
    for (float value :
         {fx.exposure, fx.contrast, fx.saturation, fx.grain, fx.dither, fx.bloom, fx.scanlines, fx.mask, fx.curvature})
        out << ',' << static_cast<double>(value);
    return out.str();
}

} // namespace

GameEnvironment gameEnvironment(Settings const& s, std::string const& cheatsFile) {
    bool const postFxOn = s.postFx.enabled;
    // Some switches override others here without changing the stored settings: with vsync and
    // frameUnlock both on, PSX_VSYNC is "0", and with post effects off, FXAA and sharpening go out
    // as "0" whatever was chosen.
    return {{
        {"DUSKMERE_VOLUME", std::to_string(s.volume)},
        {"PSX_VSYNC", flag(s.vsync && !s.frameUnlock)},
        {"PSX_LOW_LATENCY_INPUT", flag(s.lowLatency)},
        {"DUSKMERE_MOUSE_SENSITIVITY", fixed(s.mouseSensitivity)},
        {"DUSKMERE_POSTFX", postFxList(s.postFx)},
        {"DUSKMERE_FXAA", flag(postFxOn && s.postFx.fxaa)},
        {"DUSKMERE_SHARPEN", postFxOn ? fixed(static_cast<double>(s.postFx.sharpen)) : "0"},
        {"DUSKMERE_STICK_SENSITIVITY", fixed(s.stickSensitivity)},
        {"DUSKMERE_STICK_DEADZONE", fixed(s.stickDeadzone)},
        {"DUSKMERE_DEPTH_BUFFER", flag(s.depthBuffer)},
        {"DUSKMERE_AMBIENT_OCCLUSION", flag(s.ambientOcclusion)},
        {"DUSKMERE_PIXEL_LIGHTING", flag(s.perPixelLighting)},
        {"DUSKMERE_SMOOTH_FOG", flag(s.smoothFog)},
        {"DUSKMERE_FRAME_UNLOCK", flag(s.frameUnlock)},
        {"DUSKMERE_TARGET_FPS", std::to_string(s.targetFps)},
        {"DUSKMERE_SMOOTH_CAMERA", flag(s.smoothCamera)},
        {"DUSKMERE_SMOOTH_OBJECTS", flag(s.smoothObjects)},
        {"DUSKMERE_CHEATS_FILE", cheatsFile},
        {"DUSKMERE_FOV", std::to_string(s.fieldOfView)},
        {"DUSKMERE_DRAW_DISTANCE", std::to_string(s.drawDistance)},
    }};
}

} // namespace launcher
