/*
 * Matches settings against the preset tables, applies presets and checks ranges, keeping no state
 * of its own. Matching is exact, so applying preset 0, 1 or 2 and then asking for the number gives
 * the same one back. Validation walks integers, doubles and post-processing floats in that order
 * and stops at the first failure; it reports a bad value but never corrects it.
 */
#include "settings.hpp"
#include "ui/translate.hpp"

#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace launcher {

namespace {

// The eight values that tell the presets apart once exposure, sharpen and
// fxaa are known to be neutral.
bool sameLook(PostFx const& a, PostFx const& b) {
    // Exact float comparison works because presets are copied, not computed. Leaving enabled out
    // is deliberate in effect: postFxPreset has to test it separately.
    return a.contrast == b.contrast && a.saturation == b.saturation && a.grain == b.grain && a.dither == b.dither &&
           a.bloom == b.bloom && a.scanlines == b.scanlines && a.mask == b.mask && a.curvature == b.curvature;
}

// Messages must read the same whatever locale the player runs under.
template <typename T>
std::string number(T value) {
    // A new stream starts with the global locale, so the classic one must be set before the value
    // is written: 0.05 must not become "0,05".
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// The label arrives untranslated and is translated here. In English, a volume of 150 gives "Volume
// is 150; allowed range is 0 to 100".
template <typename T>
std::string rangeMessage(char const* label, T value, T min, T max) {
    return fillIn(_("%1$s is %2$s; allowed range is %3$s to %4$s"),
                  {_(label), number(value), number(min), number(max)});
}

std::string checkInt(char const* label, std::int32_t value, Range<std::int32_t> const& range) {
    if (value >= range.min && value <= range.max) return {};
    return rangeMessage(label, value, range.min, range.max);
}

// NaN and infinities count as out of range. As in checkInt, both bounds are allowed and an empty
// string means the value passed.
std::string checkDouble(char const* label, double value, double min, double max) {
    if (std::isfinite(value) && value >= min && value <= max) return {};
    return rangeMessage(label, value, min, max);
}

} // namespace

// All presets keep exposure and sharpen at 0 and fxaa off, which the first test relies on; a
// preset that used one of them would be reported as custom. Only preset 0 is disabled, so its
// values with enabled set also give 3.
int postFxPreset(PostFx const& postFx) {
    if (postFx.exposure != 0.0f || postFx.sharpen != 0.0f || postFx.fxaa) return customPreset;
    if (!postFx.enabled) return sameLook(postFx, postFxPresets[0]) ? 0 : customPreset;
    if (sameLook(postFx, postFxPresets[1])) return 1;
    if (sameLook(postFx, postFxPresets[2])) return 2;
    return customPreset;
}

void applyPostFxPreset(PostFx& postFx, int preset) {
    if (preset < 0 || preset >= static_cast<int>(postFxPresets.size())) return;
    postFx = postFxPresets[static_cast<std::size_t>(preset)];
}

int graphicsPreset(Settings const& settings) {
    for (auto const& preset : graphicsPresets) {
        if (preset.supersampling == settings.supersampling && preset.textureFiltering == settings.textureFiltering &&
            preset.geometryCorrection == settings.geometryCorrection &&
            preset.perspectiveTexturing == settings.perspectiveTexturing)
            return preset.index;
    }
    return customPreset;
}

// Rows are found by their index field, not their position. Fields outside these four, such as
// antialiasing, are left alone.
void applyGraphicsPreset(Settings& settings, int preset) {
    for (auto const& entry : graphicsPresets) {
        if (entry.index != preset) continue;
        settings.supersampling = entry.supersampling;
        settings.textureFiltering = entry.textureFiltering;
        settings.geometryCorrection = entry.geometryCorrection;
        settings.perspectiveTexturing = entry.perspectiveTexturing;
        return;
    }
}

// The reference points into a constant table, so it stays valid for the whole run. A null name
// also ends in the exception.
PostFxField const& postFxField(char const* name) {
    for (auto const& field : postFxFields) {
        if (name != nullptr && std::strcmp(field.name, name) == 0) return field;
    }
    throw std::logic_error(std::string("Unknown post-processing field ") + (name != nullptr ? name : ""));
}

std::string invalidSetting(Settings const& s) {
    struct IntCheck {
        char const* label;
        std::int32_t value;
        Range<std::int32_t> range;
    };
    // The save functions check this before ownedValues uses fmvFilter as an index into its four
    // names.
    IntCheck const ints[] = {
        {N_("Aspect ratio"), s.aspectRatio, aspectRatioRange},
        {N_("Resolution scale"), s.supersampling, supersamplingRange},
        {N_("FMV filtering"), s.fmvFilter, fmvFilterRange},
        {N_("Volume"), s.volume, volumeRange},
        {N_("Target frame rate"), s.targetFps, targetFpsRange},
        {N_("Field of view"), s.fieldOfView, fieldOfViewRange},
        {N_("Draw distance"), s.drawDistance, drawDistanceRange},
    };
    for (auto const& check : ints) {
        if (auto message = checkInt(check.label, check.value, check.range); !message.empty()) return message;
    }

    struct DoubleCheck {
        char const* label;
        double value;
        Range<double> range;
    };
    DoubleCheck const doubles[] = {
        {N_("Mouse sensitivity"), s.mouseSensitivity, mouseSensitivityRange},
        {N_("Stick sensitivity"), s.stickSensitivity, stickSensitivityRange},
        {N_("Stick deadzone"), s.stickDeadzone, stickDeadzoneRange},
    };
    for (auto const& check : doubles) {
        if (auto message = checkDouble(check.label, check.value, check.range.min, check.range.max); !message.empty())
            return message;
    }

    // The bounds are widened from float just like the value. Otherwise a grain of 0.2f, slightly
    // above 0.2 as a double, would fail at its own maximum.
    for (auto const& field : postFxFields) {
        auto message = checkDouble(field.label, static_cast<double>(s.postFx.*field.member),
                                   static_cast<double>(field.min), static_cast<double>(field.max));
        if (!message.empty()) return message;
    }
    return {};
}

} // namespace launcher
