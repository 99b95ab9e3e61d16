#pragma once
// The game's options as one plain value record, with the ranges, tables and
// presets that belong to it. Nothing here touches a file or the screen.
#include "ui/translate.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace launcher {

// Inclusive bounds and the value a reset restores.
template <typename T>
struct Range {
    T min;
    T max;
    T defaultValue;
};

struct PostFx {
    bool enabled = true;
    float exposure = 0.0f;
    float contrast = 1.05f;
    float saturation = 0.9f;
    float grain = 0.008f;
    float dither = 0.1f;
    float bloom = 0.08f;
    float scanlines = 0.08f;
    float mask = 0.0f;
    float curvature = 0.0f;
    bool fxaa = false;
    float sharpen = 0.0f;

    bool operator==(PostFx const&) const = default;
};

struct Settings {
    std::int32_t aspectRatio = 0; // 0 = 16:9, 1 = 21:9; remembered while widescreen is off
    std::int32_t supersampling = 3;
    std::int32_t volume = 100;
    std::int32_t fmvFilter = 0; // index into fmvFilters
    bool antialiasing = false;  // output filtering: false nearest, true linear
    bool widescreen = false;
    bool fullscreen = false;
    bool textureFiltering = true;
    bool geometryCorrection = true;
    bool perspectiveTexturing = true;
    bool vsync = true;
    bool lowLatency = true;
    bool depthBuffer = true;
    bool ambientOcclusion = true;
    bool perPixelLighting = true;
    bool smoothFog = true;
    bool frameUnlock = true;
    bool smoothCamera = true;
    bool smoothObjects = true;
    std::int32_t targetFps = 144;
    std::int32_t fieldOfView = 56;
    std::int32_t drawDistance = 100;
    double mouseSensitivity = 1.0;
    double stickSensitivity = 1.0;
    double stickDeadzone = 0.15;
    PostFx postFx;

    bool operator==(Settings const&) const = default;
};

inline constexpr Range<std::int32_t> aspectRatioRange{0, 1, 0};
inline constexpr Range<std::int32_t> supersamplingRange{1, 8, 3};
inline constexpr Range<std::int32_t> volumeRange{0, 100, 100};
inline constexpr Range<std::int32_t> fmvFilterRange{0, 3, 0};
inline constexpr Range<std::int32_t> targetFpsRange{20, 360, 144};
inline constexpr Range<std::int32_t> fieldOfViewRange{50, 110, 56};
inline constexpr Range<std::int32_t> drawDistanceRange{100, 400, 100};

inline constexpr Range<double> mouseSensitivityRange{0.05, 10.0, 1.0};
inline constexpr Range<double> stickSensitivityRange{0.1, 5.0, 1.0};
inline constexpr Range<double> stickDeadzoneRange{0.0, 0.9, 0.15};

// The names the settings file stores for fmvFilter.
inline constexpr std::array<char const*, 4> fmvFilters{"nearest", "bilinear", "sharp", "bicubic"};

struct GraphicsPreset {
    std::int32_t index;
    std::int32_t supersampling;
    bool textureFiltering;
    bool geometryCorrection;
    bool perspectiveTexturing;
};

// Graphics preset 3 ("Custom") is every combination not listed here.
inline constexpr std::array<GraphicsPreset, 3> graphicsPresets{{
    {0, 1, false, false, false}, // "Original / performance"
    {1, 2, true, true, false},   // "Balanced"
    {2, 4, true, true, true},    // "High quality"
}};

struct PostFxField {
    char const* name;   // key in the file, lookup name
    char const* label;  // slider and validation label
    char const* format; // printf format of the slider value
    float PostFx::*member;
    float min;
    float max;
    float neutral; // the value at which the effect changes nothing
};

// Validation and the file follow this order, not the member order.
inline constexpr std::array<PostFxField, 10> postFxFields{{
    {"sharpen", N_("Adaptive sharpening"), "%.2f", &PostFx::sharpen, 0.0f, 1.0f, 0.0f},
    {"exposure", N_("Exposure"), N_("%+.2f stops"), &PostFx::exposure, -2.0f, 2.0f, 0.0f},
    {"contrast", N_("Contrast"), "%.2fx", &PostFx::contrast, 0.5f, 1.5f, 1.0f},
    {"saturation", N_("Saturation"), "%.2fx", &PostFx::saturation, 0.0f, 2.0f, 1.0f},
    {"grain", N_("Film grain"), "%.3f", &PostFx::grain, 0.0f, 0.2f, 0.0f},
    {"dither", N_("Dithering"), "%.2f", &PostFx::dither, 0.0f, 1.0f, 0.0f},
    {"bloom", N_("Bloom"), "%.2f", &PostFx::bloom, 0.0f, 1.0f, 0.0f},
    {"scanlines", N_("Scanlines"), "%.2f", &PostFx::scanlines, 0.0f, 1.0f, 0.0f},
    {"mask", N_("RGB mask"), "%.2f", &PostFx::mask, 0.0f, 1.0f, 0.0f},
    {"curvature", N_("Curvature"), "%.2f", &PostFx::curvature, 0.0f, 0.2f, 0.0f},
}};

// Post-processing presets 0 "Original (off)", 1 "Subtle" and 2 "CRT", by
// number; 3 "Custom" is every other PostFx. Fields in member order.
inline constexpr std::array<PostFx, 3> postFxPresets{{
    {false, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.0f},
    {true, 0.0f, 1.05f, 0.9f, 0.008f, 0.1f, 0.08f, 0.08f, 0.0f, 0.0f, false, 0.0f},
    {true, 0.0f, 1.05f, 1.0f, 0.02f, 0.25f, 0.08f, 0.3f, 0.15f, 0.04f, false, 0.0f},
}};

inline constexpr int customPreset = 3;

// The preset number (0 to 3) that postFx matches exactly.
int postFxPreset(PostFx const& postFx);

// Overwrites the whole PostFx with preset 0, 1 or 2; any other number changes nothing.
void applyPostFxPreset(PostFx& postFx, int preset);

// The index of the first graphicsPresets entry matching the record, else 3.
int graphicsPreset(Settings const& settings);

// Sets the four preset fields from preset 0, 1 or 2; any other number changes nothing.
void applyGraphicsPreset(Settings& settings, int preset);

// The descriptor named exactly so; std::logic_error for any other name.
PostFxField const& postFxField(char const* name);

// Empty when every ranged field is inside its range, else the message for
// the first one that is not.
std::string invalidSetting(Settings const& settings);

} // namespace launcher
