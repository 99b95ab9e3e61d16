#include "settings_file.hpp"
#include "ui/translate.hpp"

#include "files/regular_file.hpp"
#include "files/utf8.hpp"
#include "input/line_files.hpp"
#include "settings/toml_text.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale.h>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace launcher {

namespace {

fs::path settingsPath(fs::path const& workspace) { return workspace / "build-release" / "settings.toml"; }

std::string utf8(fs::path const& path) {
    auto const text = path.u8string();
    return {text.begin(), text.end()};
}

// A table entry of the document, or nullptr when the key is missing or holds
// something else; a step that needs a table is skipped without it.
toml::value const* table(toml::value const& document, char const* key) {
    auto const& entries = document.as_table();
    auto const found = entries.find(key);
    if (found == entries.end() || !found->second.is_table()) return nullptr;
    return &found->second;
}

void readBool(toml::value const& table, char const* key, bool& field) { field = toml::find_or(table, key, field); }

// Looked up as TOML's own 64-bit integer: narrowing before the range test
// would let 4294967346 wrap round to 50 and pass as a volume.
void readInt(toml::value const& table, char const* key, std::int32_t& field, Range<std::int32_t> const& range) {
    toml::integer const value = toml::find_or(table, key, toml::integer{field});
    if (value >= range.min && value <= range.max) field = static_cast<std::int32_t>(value);
}

void readDouble(toml::value const& table, char const* key, double& field, Range<double> const& range) {
    double const value = toml::find_or(table, key, field);
    if (std::isfinite(value) && value >= range.min && value <= range.max) field = value;
}

std::string readString(toml::value const& table, char const* key, char const* fallback) {
    return toml::find_or(table, key, std::string(fallback));
}

// toml11 prints floats with snprintf, which follows the C locale; under a
// decimal-comma locale it would write "1,05.0" and break the file. uselocale
// switches this thread only, so the save's worker leaves the rest alone.
class ClassicNumbers {
public:
    ClassicNumbers() : classic_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (classic_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(classic_);
    }
    ~ClassicNumbers() {
        if (classic_ == static_cast<locale_t>(nullptr)) return;
        uselocale(previous_);
        freelocale(classic_);
    }
    ClassicNumbers(ClassicNumbers const&) = delete;
    ClassicNumbers& operator=(ClassicNumbers const&) = delete;

private:
    locale_t classic_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

using OrderedValue = toml::basic_value<toml::discard_comments, std::map, std::vector>;

bool writtenAsSection(OrderedValue const& value) {
    if (value.is_table()) return true;
    if (!value.is_array() || value.as_array().empty()) return false;
    for (auto const& item : value.as_array()) {
        if (!item.is_table()) return false;
    }
    return true;
}

} // namespace

namespace settings_detail {

// Two departures from toml::format's defaults, both about layout only:
// - No line width. At 80 columns toml11 3.7 wraps a long string into a
//   multi-line string with line-ending backslashes, and TOML drops the
//   whitespace after such a backslash: a player's long string came back
//   without the spaces at the break, or with an escape cut in half. Without a
//   width, strings stay on one line, arrays too, and nested tables are
//   written inline.
// - Every top-level table under its own [header], in key order. toml::format
//   would put a short one on one line ("audio = {volume=100}") depending on
//   hash order, so the file would read and diff differently between saves.
// Floats keep the default 17 significant digits, so every double reads back.
std::string formatDocument(toml::value const& document) {
    constexpr auto noWidth = std::numeric_limits<std::size_t>::max();
    constexpr auto digits = std::numeric_limits<toml::floating>::max_digits10;
    OrderedValue const ordered(document);
    OrderedValue plain(toml::table{});
    for (auto const& [key, value] : ordered.as_table()) {
        if (!writtenAsSection(value)) plain[key] = value;
    }
    ClassicNumbers const classic;
    std::string text = toml::format(plain, noWidth, digits);
    for (auto const& [key, value] : ordered.as_table()) {
        if (!writtenAsSection(value)) continue;
        if (!text.empty()) text += '\n';
        text += toml::visit(toml::serializer<OrderedValue>(noWidth, digits, false, false, {key}), value);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    text += '\n';
    return text;
}

namespace {

// The number of parts of the key that starts at i: bare or quoted keys joined
// by dots. Moves i past the '=' that ends a key/value key, or leaves it on the
// first character that belongs to no key (the ']' of a header, or whatever
// toml11 will refuse).
std::size_t keyParts(std::string_view text, std::size_t& i) {
    std::size_t parts = 1;
    while (i < text.size()) {
        char const c = text[i];
        if (c == ' ' || c == '\t' || isBareKeyChar(c)) {
            ++i;
        } else if (c == '"' || c == '\'') {
            i = stringEnd(text, i);
        } else if (c == '.') {
            ++parts;
            ++i;
        } else {
            if (c == '=') ++i;
            break;
        }
    }
    return parts;
}

} // namespace

// One pass, no recursion, and a stack of open brackets that never holds more
// than limit + 1 entries. Levels: the root table is 0, and every table or
// array inside a table or array sits one level below its container. The count
// is an upper bound of what toml11 builds: a key part may name an array of
// tables as well as a table, and then reaches into its last element, so each
// part of a header or of a dotted key but the last counts two levels.
Nesting nesting(std::string_view text, std::size_t limit) {
    Nesting result;
    struct Open {
        char bracket;
        std::size_t level;
    };
    std::vector<Open> open;
    std::size_t section = 0; // level of the table that the current [header] opened
    std::size_t parent = 0;  // level of the container that a value starting here goes into
    enum class At { lineStart, key, value } at = At::lineStart;
    auto reach = [&](std::size_t level, std::size_t offset) {
        result.depth = std::max(result.depth, std::min(level, limit + 1));
        if (level <= limit) return false;
        result.offset = offset;
        return true;
    };
    auto const n = text.size();
    std::size_t i = 0;
    while (i < n) {
        char const c = text[i];
        if (at == At::lineStart) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i;
            } else if (c == '#') {
                i = lineEnd(text, i);
            } else if (c == '[') {
                bool const arrayOfTables = i + 1 < n && text[i + 1] == '[';
                std::size_t const start = i;
                i += arrayOfTables ? 2 : 1;
                section = 2 * (keyParts(text, i) - 1) + (arrayOfTables ? 2 : 1);
                if (reach(section, start)) return result;
                // The closing brackets and whatever follows them on the line
                // are read as a value would be: toml11 accepts nothing there
                // but a comment, so counting it can only err on the safe side.
                parent = section;
                at = At::value;
            } else {
                at = At::key;
            }
            continue;
        }
        if (at == At::key) {
            // toml11 refuses a line break or a comment before a key of an
            // inline table; skipping them like blanks can only count more.
            if (!open.empty() && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
                ++i;
                continue;
            }
            if (!open.empty() && c == '#') {
                i = lineEnd(text, i);
                continue;
            }
            std::size_t const start = i;
            std::size_t const owner = open.empty() ? section : open.back().level;
            parent = owner + 2 * (keyParts(text, i) - 1);
            if (reach(parent, start)) return result;
            at = At::value;
            continue;
        }
        switch (c) {
        case '\n':
            if (open.empty()) at = At::lineStart;
            ++i;
            break;
        case '#':
            i = lineEnd(text, i);
            break;
        case '"':
        case '\'':
            i = stringEnd(text, i);
            break;
        case '[':
        case '{':
            if (reach(parent + 1, i)) return result;
            open.push_back({c, parent + 1});
            parent += 1;
            if (c == '{') at = At::key;
            ++i;
            break;
        case ']':
        case '}':
            if (!open.empty()) open.pop_back();
            parent = open.empty() ? section : open.back().level;
            ++i;
            break;
        case ',':
            if (!open.empty() && open.back().bracket == '{') at = At::key;
            ++i;
            break;
        default:
            ++i;
            break;
        }
    }
    return result;
}

} // namespace settings_detail

namespace {

[[noreturn]] void syntaxError(std::string_view text, std::size_t offset, std::string const& name,
                              std::string const& what) {
    std::size_t line = 1, lineBegin = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] != '\n') continue;
        ++line;
        lineBegin = i + 1;
    }
    auto const column = offset - lineBegin + 1;
    throw toml::syntax_error("[error] toml::parse: " + what + "\n --> " + name + ":" + std::to_string(line) + ":" +
                                 std::to_string(column),
                             toml::source_location());
}

// TOML documents are UTF-8 throughout. toml11 3.7 checks this itself, but in
// a single-quoted string its error path mixes iterators of two buffers and
// reads out of bounds (an assertion or a crash), so the check runs first.
void requireUtf8(std::string const& text, std::string const& name) {
    auto const bad = invalidUtf8(text);
    if (bad != std::string::npos) syntaxError(text, bad, name, "invalid UTF-8 sequence found");
}

// toml11 parses nested arrays and inline tables by recursion and frees the
// document the same way, and it walks the whole key path of each header from
// the root: a few kilobytes of brackets overflow the stack, and a long header
// path repeated costs time with the square of its length. A document nested
// deeper than any settings file needs is refused before toml11 sees it.
void requireShallow(std::string const& text, std::string const& name) {
    auto const found = settings_detail::nesting(text, settings_detail::maxNesting);
    if (found.offset != std::string::npos)
        syntaxError(text, found.offset, name,
                    "tables and arrays nested deeper than " + std::to_string(settings_detail::maxNesting) + " levels");
}

} // namespace

namespace {

// Read in full first, and only from a regular file: toml11 sizes its buffer
// from seek positions, which a pipe in the file's place does not have, and
// opening a pipe would wait for a writer.
std::string readSettingsText(fs::path const& path) {
    auto contents = file_detail::readRegular(path, settings_detail::maxSettingsFile);
    if (contents.problem != file_detail::Problem::none)
        throw std::runtime_error(file_detail::cannotRead(utf8(path), contents, settings_detail::maxSettingsFile));
    return std::move(contents.bytes);
}

toml::value parseAsIs(std::string text, std::string const& name) {
    std::istringstream stream(std::move(text));
    return toml::parse(stream, name);
}

} // namespace

toml::value parse(fs::path const& path) { return settings_detail::parseText(readSettingsText(path), utf8(path)); }

namespace settings_detail {

toml::value parseText(std::string text, std::string const& name) {
    requireUtf8(text, name);
    requireShallow(text, name);
    try {
        return parseAsIs(text, name);
    } catch (toml::syntax_error const&) {
        // Valid TOML that toml11 refuses only for the order of its tables is
        // the player's file all the same, not a corrupt one to set aside.
        auto reordered = parentTablesFirst(text);
        if (!reordered) throw;
        try {
            return parseAsIs(std::move(*reordered), name);
        } catch (toml::syntax_error const&) {}
        throw;
    }
}

} // namespace settings_detail

void overlay(Settings& s, toml::value const& document) {
    if (auto const* video = table(document, "video")) {
        if (video->contains("aspect_ratio")) {
            auto const ratio = readString(*video, "aspect_ratio", "4:3");
            if (ratio == "16:9") {
                s.widescreen = true;
                s.aspectRatio = 0;
            } else if (ratio == "21:9") {
                s.widescreen = true;
                s.aspectRatio = 1;
            } else {
                s.widescreen = false;
            }
        }
        readInt(*video, "supersampling", s.supersampling, supersamplingRange);
        readBool(*video, "fullscreen", s.fullscreen);
        readBool(*video, "antialiasing", s.antialiasing);
        auto const filter = readString(*video, "fmv_filter", "");
        for (std::size_t i = 0; i < fmvFilters.size(); ++i) {
            if (filter == fmvFilters[i]) s.fmvFilter = static_cast<std::int32_t>(i);
        }
        auto const texture = readString(*video, "texture_filtering", "");
        if (texture == "bilinear") s.textureFiltering = true;
        if (texture == "nearest") s.textureFiltering = false;
        readBool(*video, "geometry_correction", s.geometryCorrection);
        readBool(*video, "perspective_texturing", s.perspectiveTexturing);
    }

    auto const* launcherTable = table(document, "launcher");
    if (!s.widescreen && launcherTable != nullptr) {
        auto const ratio = readString(*launcherTable, "widescreen_ratio", "16:9");
        if (ratio == "16:9") s.aspectRatio = 0;
        if (ratio == "21:9") s.aspectRatio = 1;
    }

    if (launcherTable != nullptr) {
        auto const& t = *launcherTable;
        readBool(t, "vsync", s.vsync);
        readBool(t, "low_latency", s.lowLatency);
        readBool(t, "depth_buffer", s.depthBuffer);
        readBool(t, "ambient_occlusion", s.ambientOcclusion);
        readBool(t, "per_pixel_lighting", s.perPixelLighting);
        readBool(t, "smooth_fog", s.smoothFog);
        readBool(t, "frame_unlock", s.frameUnlock);
        readBool(t, "smooth_camera", s.smoothCamera);
        readBool(t, "smooth_objects", s.smoothObjects);
        readInt(t, "target_fps", s.targetFps, targetFpsRange);
        readInt(t, "field_of_view", s.fieldOfView, fieldOfViewRange);
        readInt(t, "draw_distance", s.drawDistance, drawDistanceRange);
        readDouble(t, "mouse_sensitivity", s.mouseSensitivity, mouseSensitivityRange);
        readDouble(t, "stick_sensitivity", s.stickSensitivity, stickSensitivityRange);
        readDouble(t, "stick_deadzone", s.stickDeadzone, stickDeadzoneRange);
    }

    if (auto const* post = table(document, "post_processing")) {
        readBool(*post, "enabled", s.postFx.enabled);
        readBool(*post, "fxaa", s.postFx.fxaa);
        for (auto const& field : postFxFields) {
            float& member = s.postFx.*field.member;
            double const value = toml::find_or(*post, field.name, static_cast<double>(member));
            if (std::isfinite(value) && value >= static_cast<double>(field.min) &&
                value <= static_cast<double>(field.max))
                member = static_cast<float>(value);
        }
    }

    if (auto const* audio = table(document, "audio")) readInt(*audio, "volume", s.volume, volumeRange);
}

Settings load(fs::path const& workspace) {
    Settings settings;
    overlay(settings, parse(workspace / "game.toml"));
    auto const player = settingsPath(workspace);
    if (fs::exists(player)) overlay(settings, parse(player));
    return settings;
}

std::string setAsideCorruptSettings(fs::path const& workspace) {
    auto const path = settingsPath(workspace);
    if (!fs::exists(path)) return {};
    std::string reason;
    auto const text = readSettingsText(path);
    try {
        (void)settings_detail::parseText(text, utf8(path));
        return {};
    } catch (toml::syntax_error const& e) {
        reason = e.what();
    }
    // A link (settings kept in a synced folder) stays a link: the text it
    // leads to is what gets set aside, beside it, and the file there is
    // emptied through the link, so the player's place for the file keeps
    // receiving their saves.
    bool const linked = fs::is_symlink(fs::symlink_status(path));
    auto const where = linked ? fs::canonical(path) : path;
    auto const seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A rename would replace a file set aside earlier in the same second, and
    // that one holds the player's settings too: take the next free number.
    auto asideFor = [&](long long number) {
        auto name = where;
        name += ".corrupt-" + std::to_string(number);
        return name;
    };
    long long number = static_cast<long long>(seconds);
    while (fs::exists(fs::symlink_status(asideFor(number)))) ++number;
    auto const aside = asideFor(number);
    if (linked) {
        binding_detail::writeText(aside, text);
        binding_detail::writeText(path, "");
    } else {
        fs::rename(path, aside);
    }
    // The reason is toml11's English; the frame around it says so in the player's language.
    return fillIn(_("settings.toml could not be parsed, so it was moved to %1$s and defaults were loaded."),
                  {utf8(aside.filename())}) +
           "\n" + fillIn(C_("the settings reader's English words", "%1$s"), {reason});
}

void save(fs::path const& workspace, Settings const& s) {
    if (auto const invalid = invalidSetting(s); !invalid.empty())
        throw std::invalid_argument(fillIn(_("Cannot save settings: %1$s."), {invalid}));

    auto const path = settingsPath(workspace);
    std::optional<std::string> original;
    toml::value document(toml::table{});
    if (fs::exists(path)) {
        original = readSettingsText(path);
        document = settings_detail::parseText(*original, utf8(path));
    }
    settings_detail::assign(document, s);
    binding_detail::writeText(path, settings_detail::documentText(original ? &*original : nullptr, document, s));
}

namespace {

// A value as the player would recognise it in a notice: floats at their
// shortest (the post-processing ones as the floats they are), strings bare.
std::string shown(toml::value const& value, bool single) {
    if (value.is_string()) return value.as_string().str;
    if (value.is_boolean()) return value.as_boolean() ? "on" : "off";
    if (value.is_integer()) return std::to_string(value.as_integer());
    if (value.is_floating()) {
        char buffer[64];
        auto const x = value.as_floating();
        auto const done = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(x))
                                 : std::to_chars(buffer, buffer + sizeof buffer, x);
        return std::string(buffer, done.ptr);
    }
    return toml::format(value);
}

} // namespace

Settings merge(Settings const& base, Settings const& mine, Settings const& theirs, Conflicts* conflicts) {
    // Compared key by key as the file holds them, so that a value is one key
    // of the file: the wide ratio and the 4:3 switch merge apart, as an
    // editor may change either.
    auto const baseKeys = settings_detail::ownedValues(base);
    auto const mineKeys = settings_detail::ownedValues(mine);
    auto const theirKeys = settings_detail::ownedValues(theirs);
    toml::value merged(toml::table{});
    for (std::size_t i = 0; i < mineKeys.size(); ++i) {
        auto const& owned = mineKeys[i];
        bool const changedHere = !(owned.value == baseKeys[i].value);
        bool const changedThere = !(theirKeys[i].value == baseKeys[i].value);
        merged[owned.table][owned.key] = changedHere ? owned.value : theirKeys[i].value;
        if (conflicts != nullptr && changedHere && changedThere && !(owned.value == theirKeys[i].value)) {
            bool const single = std::string_view(owned.table) == "post_processing" && owned.value.is_floating();
            conflicts->push_back({owned.label, shown(owned.value, single), shown(theirKeys[i].value, single)});
        }
    }
    Settings result = mine;
    overlay(result, merged);
    return result;
}

Settings saveMerged(fs::path const& workspace, Settings const& base, Settings const& mine, Conflicts* conflicts) {
    if (auto const invalid = invalidSetting(mine); !invalid.empty())
        throw std::invalid_argument(fillIn(_("Cannot save settings: %1$s."), {invalid}));
    auto const path = settingsPath(workspace);
    Settings merged;
    Conflicts found;
    // One read per try: the merge, the edit and the check before the rename
    // all work on the same text, so a write landing after it is seen.
    (void)binding_detail::replaceUnchanged(path, [&](file_detail::Contents const& contents) {
        if (contents.problem != file_detail::Problem::none && contents.problem != file_detail::Problem::missing)
            throw std::runtime_error(file_detail::cannotRead(utf8(path), contents, settings_detail::maxSettingsFile));
        bool const exists = contents.problem == file_detail::Problem::none;
        toml::value document = exists ? settings_detail::parseText(contents.bytes, utf8(path)) : toml::table{};
        // What the file says, over the base: a key the file lacks was changed
        // by no one, and game.toml is the workspace's, not another writer's.
        Settings theirs = base;
        overlay(theirs, document);
        found.clear();
        merged = merge(base, mine, theirs, &found);
        settings_detail::assign(document, merged);
        return settings_detail::documentText(exists ? &contents.bytes : nullptr, document, merged);
    });
    if (conflicts != nullptr) conflicts->insert(conflicts->end(), found.begin(), found.end());
    return merged;
}

std::vector<settings_detail::Owned> settings_detail::ownedValues(Settings const& s) {
    char const* const wideRatio = s.aspectRatio == 1 ? "21:9" : "16:9";
    // The renderer is fixed, so it never differs from a base and needs no label.
    std::vector<Owned> owned{
        {"video", "renderer", "renderer", "opengl"},
        {"video", "aspect_ratio", N_("Aspect ratio"), s.widescreen ? wideRatio : "4:3"},
        {"video", "supersampling", N_("Resolution scale"), toml::integer{s.supersampling}},
        {"video", "fullscreen", N_("Display mode"), s.fullscreen},
        {"video", "antialiasing", N_("Output filtering"), s.antialiasing},
        {"video", "fmv_filter", N_("FMV filtering"), fmvFilters[static_cast<std::size_t>(s.fmvFilter)]},
        {"video", "texture_filtering", N_("World texture filtering"), s.textureFiltering ? "bilinear" : "nearest"},
        {"video", "geometry_correction", N_("Geometry correction"), s.geometryCorrection},
        {"video", "perspective_texturing", N_("Perspective-correct textures"), s.perspectiveTexturing},
        {"audio", "volume", N_("Volume"), toml::integer{s.volume}},
        {"launcher", "widescreen_ratio", N_("Aspect ratio"), wideRatio},
        {"launcher", "vsync", N_("VSync"), s.vsync},
        {"launcher", "low_latency", N_("Low-latency input"), s.lowLatency},
        {"launcher", "depth_buffer", N_("Depth buffer"), s.depthBuffer},
        {"launcher", "ambient_occlusion", N_("Ambient occlusion"), s.ambientOcclusion},
        {"launcher", "per_pixel_lighting", N_("Per-pixel lighting"), s.perPixelLighting},
        {"launcher", "smooth_fog", N_("Smooth fog"), s.smoothFog},
        {"launcher", "frame_unlock", N_("Unlock frame rate"), s.frameUnlock},
        {"launcher", "smooth_camera", N_("Smooth camera"), s.smoothCamera},
        {"launcher", "smooth_objects", N_("Smooth objects"), s.smoothObjects},
        {"launcher", "target_fps", N_("Target frame rate"), toml::integer{s.targetFps}},
        {"launcher", "field_of_view", N_("Field of view"), toml::integer{s.fieldOfView}},
        {"launcher", "draw_distance", N_("Draw distance"), toml::integer{s.drawDistance}},
        {"launcher", "mouse_sensitivity", N_("Mouse sensitivity"), s.mouseSensitivity},
        {"launcher", "stick_sensitivity", N_("Stick sensitivity"), s.stickSensitivity},
        {"launcher", "stick_deadzone", N_("Stick deadzone"), s.stickDeadzone},
        {"post_processing", "enabled", N_("Enable post-processing"), s.postFx.enabled},
        {"post_processing", "fxaa", N_("FXAA"), s.postFx.fxaa},
    };
    for (auto const& field : postFxFields)
        owned.push_back({"post_processing", field.name, field.label, static_cast<double>(s.postFx.*field.member)});
    return owned;
}

void settings_detail::assign(toml::value& document, Settings const& s) {
    for (char const* name : ownedTables) {
        if (!document.contains(name)) document[name] = toml::table{};
    }
    // Assigning through a top-level entry that is not a table throws
    // toml::type_error here, before anything is written.
    for (auto const& owned : ownedValues(s)) document[owned.table][owned.key] = owned.value;
}

namespace {

// Equal as the game would read them: toml11's own comparison holds NaN unequal
// to itself, and a player's own "x = nan" must not count as a change.
bool sameValue(toml::value const& a, toml::value const& b) {
    if (a.type() != b.type()) return false;
    // '16:9' and "16:9" are one string; toml11 would tell them apart.
    if (a.is_string()) return a.as_string().str == b.as_string().str;
    if (a.is_floating()) {
        auto const x = a.as_floating(), y = b.as_floating();
        return x == y || (std::isnan(x) && std::isnan(y) && std::signbit(x) == std::signbit(y));
    }
    if (a.is_array()) {
        auto const& x = a.as_array();
        auto const& y = b.as_array();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i])) return false;
        return true;
    }
    if (a.is_table()) {
        auto const& x = a.as_table();
        auto const& y = b.as_table();
        if (x.size() != y.size()) return false;
        for (auto const& [key, value] : x) {
            auto const other = y.find(key);
            if (other == y.end() || !sameValue(value, other->second)) return false;
        }
        return true;
    }
    return a == b;
}

} // namespace

std::string settings_detail::documentText(std::string const* original, toml::value const& document, Settings const& s) {
    if (original == nullptr) return formatDocument(document);
    std::vector<OwnedValue> values;
    std::vector<toml::value> expected;
    {
        ClassicNumbers const classic;
        constexpr auto digits = std::numeric_limits<toml::floating>::max_digits10;
        for (auto const& owned : ownedValues(s)) {
            values.push_back({owned.table, owned.key, toml::format(owned.value, 0, digits)});
            expected.push_back(owned.value);
        }
    }
    auto unchanged = [&](std::string_view written, OwnedValue const& owned) {
        try {
            auto const line = parseAsIs("v = " + std::string(written), "value");
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (values[i].table == owned.table && values[i].key == owned.key)
                    return sameValue(line.at("v"), expected[i]);
            }
            return false;
        } catch (toml::exception const&) {
            return false;
        } catch (std::out_of_range const&) {
            return false;
        }
    };
    // The edit is trusted only when the text it made reads back as exactly
    // the document a full rewrite would hold; anything it could not follow is
    // written whole, as before, rather than risk a value the game reads
    // differently.
    if (auto edited = editInPlace(*original, values, unchanged)) {
        try {
            if (sameValue(parseText(*edited, "settings.toml"), document)) return std::move(*edited);
        } catch (toml::exception const&) {}
    }
    return formatDocument(document);
}

} // namespace launcher
