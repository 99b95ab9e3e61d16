/*
 * Checks how launcher settings are read, written and recovered, using real files in temporary
 * directories. Values come in layers: built-in defaults, then game.toml in the root, then the
 * player's build-release/settings.toml, which is the one file that saving writes. Most tests lay
 * down documents, call the launcher, and compare records through describe() or files byte by byte.
 * Where the player's file may be corrupt, setAsideCorruptSettings runs first and load afterwards,
 * so the load finds only game.toml. The last tests cover what is refused before toml11 sees a
 * document: bytes that are not UTF-8, and nesting deeper than 64 levels.
 */
#include "settings/settings_file.hpp"
#include "tests/support/test_files.hpp"

#include "decimal_comma.hpp"
#include "toml_depth.hpp"

#include <gtest/gtest.h>

#include <set>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using launcher::Settings;

namespace {

// Sample documents are only read or copied from here. Tests write to a Workspace, so the expected
// bytes stay the same from run to run.
fs::path const fixtures = SETTINGS_FIXTURES;

using test_files::put;
using test_files::slurp;

// A launcher root of its own for one test or one table row. A new one has no build-release
// directory, which lets tests check that a load or a refused save does not create it.
struct Workspace : test_files::TempDir {
    Workspace() : TempDir("settings") {}
    fs::path settingsFile() const { return path / "build-release" / "settings.toml"; }
};

// Every field by name, doubles to full precision, so a failed comparison
// shows which field differs.
std::string describe(Settings const& s) {
    // Seventeen significant digits tell any two different doubles apart, so equal text means equal
    // values. The fields below are listed by hand: one left out here could be lost in loading or
    // saving without a comparison failing.
    std::ostringstream out;
    out << std::setprecision(17) << std::boolalpha;
    out << "aspectRatio=" << s.aspectRatio << " supersampling=" << s.supersampling << " volume=" << s.volume
        << " fmvFilter=" << s.fmvFilter << " antialiasing=" << s.antialiasing << " widescreen=" << s.widescreen
        << " fullscreen=" << s.fullscreen << " textureFiltering=" << s.textureFiltering
        << " geometryCorrection=" << s.geometryCorrection << " perspectiveTexturing=" << s.perspectiveTexturing
        << " vsync=" << s.vsync << " lowLatency=" << s.lowLatency << " depthBuffer=" << s.depthBuffer
        << " ambientOcclusion=" << s.ambientOcclusion << " perPixelLighting=" << s.perPixelLighting
        << " smoothFog=" << s.smoothFog << " frameUnlock=" << s.frameUnlock << " smoothCamera=" << s.smoothCamera
        << " smoothObjects=" << s.smoothObjects << " targetFps=" << s.targetFps << " fieldOfView=" << s.fieldOfView
        << " drawDistance=" << s.drawDistance << " mouseSensitivity=" << s.mouseSensitivity
        << " stickSensitivity=" << s.stickSensitivity << " stickDeadzone=" << s.stickDeadzone
        << " enabled=" << s.postFx.enabled << " fxaa=" << s.postFx.fxaa;
    // The post-processing floats come from the launcher's own table, so a field added to that
    // table is compared without a change here. The .* operator binds tighter than <<, so the
    // member access needs no parentheses.
    for (auto const& field : launcher::postFxFields) out << ' ' << field.name << '=' << s.postFx.*field.member;
    return out.str();
}

// The workspace defaults used by most tests: every value differs from the
// built-in default, so a test can tell which layer a value came from. The
// remembered wide ratio is left out: a player's [launcher] table without it
// resets it to 16:9, which AspectRatioAndRememberedWideRatio covers.
char const* const gameToml = R"(
[video]
aspect_ratio = "4:3"
supersampling = 2
fmv_filter = "sharp"
texture_filtering = "nearest"

[audio]
volume = 80

[launcher]
target_fps = 60
mouse_sensitivity = 2.5
stick_deadzone = 0.2

[post_processing]
enabled = false
contrast = 1.25
)";

// The record that gameToml must load as; change the two together. Its 4:3 ratio needs no line
// because it leaves widescreen off, as in the built-in record.
Settings gameDefaults() {
    Settings s;
    s.supersampling = 2;
    // The filter is stored as a number: "sharp" loads as 2 and "bicubic" as 3.
    s.fmvFilter = 2;
    s.textureFiltering = false;
    s.volume = 80;
    s.targetFps = 60;
    s.mouseSensitivity = 2.5;
    s.stickDeadzone = 0.2;
    s.postFx.enabled = false;
    s.postFx.contrast = 1.25f;
    return s;
}

// Gives a checker with the same signature as the ones that compare messages, so one table of cases
// can hold both kinds. EXPECT_THROW needs its exception type at compile time, which is why the
// type is a template argument and not a value in the table.
template <typename Error>
std::function<void(std::function<void()> const&)> throws() {
    return [](std::function<void()> const& call) { EXPECT_THROW(call(), Error); };
}

} // namespace

TEST(SettingsLoad, GameTomlUnderNoSettingsFile) {
    Workspace w;
    put(w.path / "game.toml", gameToml);
    EXPECT_EQ(describe(launcher::load(w.path)), describe(gameDefaults()));
    // Loading must not write: without a player's file it leaves no directory behind either.
    EXPECT_FALSE(fs::exists(w.path / "build-release"));
}

// Unlike the player's file, game.toml is required. A missing one and a malformed one both end in
// an exception, with different types, so a caller can tell them apart.
TEST(SettingsLoad, MissingOrBrokenGameToml) {
    Workspace w;
    try {
        (void)launcher::load(w.path);
        ADD_FAILURE() << "no throw";
    } catch (std::runtime_error const& e) {
        // The whole message is compared, including the system's own wording for a missing file.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot read " + (w.path / "game.toml").string() + ": No such file or directory");
    }
    put(w.path / "game.toml", "[video\n");
    EXPECT_THROW((void)launcher::load(w.path), toml::syntax_error);
}

TEST(SettingsLoad, PlayerFileOverridesKeyByKey) {
    Workspace w;
    put(w.path / "game.toml", gameToml);
    // Left out on purpose are texture_filtering, target_fps, mouse_sensitivity, stick_deadzone,
    // enabled and contrast, which game.toml sets. Their tables do appear here, so a loader that
    // replaced whole tables would lose, for example, the contrast of 1.25.
    put(w.settingsFile(), R"(
[video]
supersampling = 4
fmv_filter = "bicubic"
fullscreen = true
antialiasing = true
geometry_correction = false
perspective_texturing = false

[audio]
volume = 0

[launcher]
vsync = false
low_latency = false
depth_buffer = false
ambient_occlusion = false
per_pixel_lighting = false
smooth_fog = false
frame_unlock = false
smooth_camera = false
smooth_objects = false
field_of_view = 110
draw_distance = 400
stick_sensitivity = 5.0

[post_processing]
fxaa = true
sharpen = 1.0
exposure = -2.0
saturation = 2.0
grain = 0.2
dither = 0.0
bloom = 1.0
scanlines = 0.5
mask = 0.75
curvature = 0.125
)");
    // Starts from the lower layer and changes only what the player's file names, so the comparison
    // also proves that the other values came through.
    Settings expected = gameDefaults();
    expected.supersampling = 4;
    expected.fmvFilter = 3;
    expected.fullscreen = true;
    expected.antialiasing = true;
    expected.geometryCorrection = false;
    expected.perspectiveTexturing = false;
    // Zero is a real setting here and must replace the 80 of game.toml, not be taken for a missing
    // value.
    expected.volume = 0;
    expected.vsync = expected.lowLatency = expected.depthBuffer = expected.ambientOcclusion = false;
    expected.perPixelLighting = expected.smoothFog = expected.frameUnlock = false;
    expected.smoothCamera = expected.smoothObjects = false;
    expected.fieldOfView = 110;
    expected.drawDistance = 400;
    expected.stickSensitivity = 5.0;
    expected.postFx.fxaa = true;
    expected.postFx.sharpen = 1.0f;
    expected.postFx.exposure = -2.0f;
    expected.postFx.saturation = 2.0f;
    expected.postFx.grain = 0.2f;
    expected.postFx.dither = 0.0f;
    expected.postFx.bloom = 1.0f;
    expected.postFx.scanlines = 0.5f;
    expected.postFx.mask = 0.75f;
    expected.postFx.curvature = 0.125f;
    EXPECT_EQ(describe(launcher::load(w.path)), describe(expected));
}

TEST(SettingsLoad, IgnoresWrongTypesAndOutOfRangeValuesOneByOne) {
    // The large integers are chosen to look valid if cut to 32 bits: 4294967346 is 2^32 + 50 and
    // 4294967300 is 2^32 + 4. Wrapped, they would give a volume of 50 and a supersampling of 4 in
    // place of the 80 and 2 from game.toml.
    struct Case {
        char const* name;
        char const* settingsToml;
    };
    // Each document holds only values that must be dropped, so the record
    // must come out exactly as game.toml left it.
    Case const cases[] = {
        {"float for an integer, integer for a float, wrong case",
         "[video]\nsupersampling = 2.0\nfmv_filter = \"Bicubic\"\n[audio]\nvolume = 150\n"
         "[launcher]\nmouse_sensitivity = 1\n"},
        {"integers beyond 32 bits do not wrap into range",
         "[audio]\nvolume = 4294967346\n[video]\nsupersampling = 4294967300\n"
         "[launcher]\ntarget_fps = -4294967236\nfield_of_view = 9223372036854775807\n"},
        {"strings and booleans of the wrong type",
         "[video]\nfullscreen = 1\ntexture_filtering = true\nfmv_filter = 2\n"
         "[launcher]\nvsync = \"false\"\ntarget_fps = \"144\"\n[post_processing]\nenabled = \"yes\"\n"},
        {"unknown strings", "[video]\ntexture_filtering = \"Bilinear\"\nfmv_filter = \"linear\"\n"},
        {"doubles outside their range or not finite",
         "[launcher]\nmouse_sensitivity = 10.000001\nstick_sensitivity = inf\nstick_deadzone = nan\n"},
        {"post-processing floats outside their range or not finite",
         "[post_processing]\nexposure = 2.5\ncontrast = nan\ngrain = 0.2000001\ncurvature = -inf\n"
         "sharpen = 1\nbloom = -0.0000001\n"},
        {"tables that are not tables", "video = 3\naudio = [1, 2]\nlauncher = \"x\"\npost_processing = true\n"},
        {"keys at the wrong level", "volume = 5\nsupersampling = 4\n[video]\nvolume = 5\n"},
        {"keys with the wrong case", "[Video]\nsupersampling = 4\n[audio]\nVolume = 5\n"},
    };
    for (auto const& c : cases) {
        // A fresh root for each row keeps one document's files from affecting the next.
        Workspace w;
        put(w.path / "game.toml", gameToml);
        put(w.settingsFile(), c.settingsToml);
        EXPECT_EQ(describe(launcher::load(w.path)), describe(gameDefaults())) << c.name;
    }
}

// One string in [video] and one in [launcher] feed two fields: whether the picture is wide now,
// and which wide ratio to return to. The rows fix which source wins when they disagree.
TEST(SettingsLoad, AspectRatioAndRememberedWideRatio) {
    struct Case {
        char const* name;
        char const* gameToml;
        char const* settingsToml;
        // True when the ratio in effect is 16:9 or 21:9.
        bool widescreen;
        // 0 stands for 16:9 and 1 for 21:9. It keeps its meaning while widescreen is off, as the
        // remembered choice.
        int aspectRatio;
    };
    // In the first row 5:4 is not wide, so widescreen is false, yet the remembered 21:9 still
    // gives index 1. In the second, the active 21:9 gives index 1 although 16:9 is remembered. The
    // last row has a [launcher] table without the ratio key, which resets game.toml's 1 to 0.
    Case const cases[] = {
        {"other ratio turns widescreen off, remembered 21:9", "",
         "[video]\naspect_ratio = \"5:4\"\n[launcher]\nwidescreen_ratio = \"21:9\"\n", false, 1},
        {"21:9 wins over a remembered 16:9", "",
         "[video]\naspect_ratio = \"21:9\"\n[launcher]\nwidescreen_ratio = \"16:9\"\n", true, 1},
        {"16:9", "", "[video]\naspect_ratio = \"16:9\"\n", true, 0},
        {"a non-string ratio counts as 4:3", "[video]\naspect_ratio = \"21:9\"\n", "[video]\naspect_ratio = 21\n",
         false, 1},
        {"no ratio in the player's file keeps game.toml's widescreen", "[video]\naspect_ratio = \"21:9\"\n",
         "[launcher]\nwidescreen_ratio = \"16:9\"\n", true, 1},
        {"an unknown remembered ratio changes nothing", "[launcher]\nwidescreen_ratio = \"21:9\"\n",
         "[launcher]\nwidescreen_ratio = \"32:9\"\n", false, 1},
        {"a launcher table without the key falls back to 16:9", "[launcher]\nwidescreen_ratio = \"21:9\"\n",
         "[launcher]\nvsync = true\n", false, 0},
    };
    for (auto const& c : cases) {
        Workspace w;
        put(w.path / "game.toml", c.gameToml);
        put(w.settingsFile(), c.settingsToml);
        auto const s = launcher::load(w.path);
        EXPECT_EQ(s.widescreen, c.widescreen) << c.name;
        EXPECT_EQ(s.aspectRatio, c.aspectRatio) << c.name;
    }
}

TEST(SettingsSave, FirstSaveCreatesTheFileWithAllFourTables) {
    Workspace w;
    put(w.path / "game.toml", "");
    launcher::save(w.path, Settings{});
    EXPECT_EQ(slurp(w.settingsFile()), slurp(fixtures / "defaults.toml"));
    // The temporary file beside the target must be gone once a save has succeeded.
    EXPECT_FALSE(fs::exists(w.path / "build-release" / "settings.toml.tmp"));
    // With an empty game.toml nothing else can supply a value, so this compares the written file
    // with the built-in record alone.
    EXPECT_EQ(describe(launcher::load(w.path)), describe(Settings{}));
}

// The values differ from gameToml wherever the two could be confused: if saving forgot volume, the
// load would return 80 and not 7.
TEST(SettingsSave, RoundTripsEveryField) {
    Settings s;
    s.aspectRatio = 1;
    s.widescreen = false;
    s.supersampling = 8;
    s.volume = 7;
    s.fmvFilter = 3;
    s.antialiasing = s.fullscreen = true;
    s.textureFiltering = s.geometryCorrection = s.perspectiveTexturing = false;
    s.vsync = s.lowLatency = s.depthBuffer = s.ambientOcclusion = false;
    s.perPixelLighting = s.smoothFog = s.frameUnlock = s.smoothCamera = s.smoothObjects = false;
    s.targetFps = 20;
    s.fieldOfView = 50;
    s.drawDistance = 399;
    s.mouseSensitivity = 0.1 + 0.2; // no short decimal form
    s.stickSensitivity = 0.1;
    s.stickDeadzone = 0.9;
    s.postFx.enabled = false;
    s.postFx.fxaa = true;
    // One representable step from the maximum towards the minimum stays within the range but needs
    // nearly all its digits, so rounding on the way to the file or back would show.
    for (auto const& field : launcher::postFxFields) s.postFx.*field.member = std::nextafter(field.max, field.min);

    Workspace w;
    put(w.path / "game.toml", gameToml);
    launcher::save(w.path, s);
    auto const text = slurp(w.settingsFile());
    // With widescreen off, the two keys carry different facts: the active ratio is written as 4:3
    // while 21:9 is only remembered. Writing just the first would lose the player's wide choice.
    EXPECT_NE(text.find("aspect_ratio = \"4:3\""), std::string::npos) << text;
    EXPECT_NE(text.find("widescreen_ratio = \"21:9\""), std::string::npos) << text;
    EXPECT_EQ(describe(launcher::load(w.path)), describe(s));

    // Saving over an existing file from here on. Turning widescreen on must replace the 4:3
    // written before with the remembered ratio.
    s.widescreen = true;
    launcher::save(w.path, s);
    EXPECT_NE(slurp(w.settingsFile()).find("aspect_ratio = \"21:9\""), std::string::npos);
    EXPECT_EQ(describe(launcher::load(w.path)), describe(s));

    // Switches the wide ratio back to 16:9, so both ratio strings in the file have to change; a
    // stale 21:9 in [video] would win on the next load.
    s.aspectRatio = 0;
    launcher::save(w.path, s);
    EXPECT_EQ(describe(launcher::load(w.path)), describe(s));
}

// TOML numbers are doubles while these fields are floats, so 1.05 does not come back as the same
// text after a load and a save.
TEST(SettingsSave, FloatsAreReadNarrowedAndWrittenWidened) {
    Workspace w;
    put(w.path / "game.toml", "");
    put(w.settingsFile(), "[post_processing]\ncontrast = 1.05\n");
    auto const s = launcher::load(w.path);
    EXPECT_EQ(s.postFx.contrast, 1.05f);
    // The narrowed contrast, with the other post-processing values at their defaults, must still
    // be recognised as preset 1.
    EXPECT_EQ(launcher::postFxPreset(s.postFx), 1);
    launcher::save(w.path, s);
    auto const text = slurp(w.settingsFile());
    // This is the float nearest to 1.05, printed as a double. The line feed in the search text
    // makes sure that no further digits follow.
    EXPECT_NE(text.find("contrast = 1.0499999523162842\n"), std::string::npos) << text;
}

TEST(SettingsSave, KeepsUnknownKeysAndTables) {
    Workspace w;
    put(w.path / "game.toml", "");
    // copy_file does not create directories, so the parent has to exist first.
    fs::create_directories(w.settingsFile().parent_path());
    fs::copy_file(fixtures / "with_unknown.toml", w.settingsFile());
    auto s = launcher::load(w.path);
    s.volume = 55;
    launcher::save(w.path, s);
    // Parsed values are compared first, so a failure names the lost key or table. The byte
    // comparison at the end then covers the layout too.
    auto const original = launcher::parse(fixtures / "with_unknown.toml");
    auto const saved = launcher::parse(w.settingsFile());
    EXPECT_EQ(saved.at("title"), original.at("title"));
    EXPECT_EQ(saved.at("video").at("hdr"), original.at("video").at("hdr"));
    // The long string once came back without the spaces where toml11 wrapped it.
    EXPECT_EQ(saved.at("modding"), original.at("modding"));
    EXPECT_EQ(slurp(w.settingsFile()), slurp(fixtures / "with_unknown_saved.toml"));
}

// A save rewrites the values it owns and nothing else: the player's notes,
// blank lines, key order, spelling and the tables of mods stay as they were.
// Where a table is written in a form the launcher cannot add a key to, the
// whole document is written instead, and still reads back the same.
TEST(SettingsSave, ChangesOnlyTheLinesOfItsValues) {
    struct Case {
        char const* name;
        std::string original;
        // Only a prefix, because the keys the launcher adds follow it. An empty one puts no demand
        // on the bytes and leaves the row to the read-back check; the inline table uses it, since
        // that document is written anew.
        std::string expectedStart; // the saved file begins with exactly these bytes
    };
    // Added text follows the document's own style. A file with \r\n line ends gets \r\n in its new
    // [video] table, and one without a final line feed is given one before the blank line that
    // separates the table. In the fixture row, "volume = 40" is the 11 characters replaced, and
    // "volume = 55" is just as long.
    std::vector<Case> const cases{
        {"comments, order, spacing, quoted keys, a list in an owned key", slurp(fixtures / "commented.toml"),
         slurp(fixtures / "commented_saved.toml")},
        {"array of tables before its parent's header", slurp(fixtures / "array_of_tables_first.toml"),
         slurp(fixtures / "array_of_tables_first.toml")
                 .replace(slurp(fixtures / "array_of_tables_first.toml").find("volume = 40"), 11, "volume = 55") +
             "\n[video]\n"},
        {"no line feed at the end", "title = 1\n[audio]\nvolume = 30", "title = 1\n[audio]\nvolume = 55\n\n[video]\n"},
        {"Windows line ends", "# note\r\n[audio]\r\nvolume = 30\r\n",
         "# note\r\n[audio]\r\nvolume = 55\r\n\r\n[video]\r\nrenderer = \"opengl\"\r\n"},
        {"dotted key at the top", "audio.volume = 30 # dotted\n[video]\nsupersampling = 2\n",
         "audio.volume = 55 # dotted\n[video]\nsupersampling = 2\nrenderer = \"opengl\"\n"},
        {"an owned value of the wrong type", "[audio]\nvolume = \"loud\" # typo\n", "[audio]\nvolume = 55 # typo\n"},
        {"only a table inside an owned one", "[video.extra]\nx = 1\n", "[video.extra]\nx = 1\n\n[video]\nrenderer"},
        {"an owned table written inline", "video = { supersampling = 2 } # inline\n[audio]\nvolume = 30\n", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        put(w.path / "game.toml", "");
        put(w.settingsFile(), c.original);
        // An empty notice means that the document was accepted and left in place, so the save
        // below starts from the original bytes.
        EXPECT_EQ(launcher::setAsideCorruptSettings(w.path), "");
        auto s = launcher::load(w.path);
        // No row starts with a volume of 55, so the first save has exactly one value to change
        // among those it loaded.
        s.volume = 55;
        launcher::save(w.path, s);
        auto const saved = slurp(w.settingsFile());
        // If the saved file is shorter than the expected start, substr returns what there is and
        // the comparison fails, so a truncated file cannot pass.
        EXPECT_EQ(saved.substr(0, c.expectedStart.size()), c.expectedStart);
        EXPECT_EQ(describe(launcher::load(w.path)), describe(s));
        // Nothing the launcher owns changed, so a second save leaves every byte.
        launcher::save(w.path, s);
        EXPECT_EQ(slurp(w.settingsFile()), saved);
    }
}

TEST(SettingsLoad, ArrayOfTablesBeforeItsParentIsReadNotSetAside) {
    Workspace w;
    put(w.path / "game.toml", gameToml);
    fs::create_directories(w.settingsFile().parent_path());
    fs::copy_file(fixtures / "array_of_tables_first.toml", w.settingsFile());
    EXPECT_EQ(launcher::setAsideCorruptSettings(w.path), "");
    // The 40 comes from the fixture; game.toml says 80, so a file that was skipped would be
    // noticed.
    EXPECT_EQ(launcher::load(w.path).volume, 40);
    auto const document = launcher::parse(w.settingsFile());
    EXPECT_EQ(document.at("mods").at("folder").as_string(), "mods");
    EXPECT_EQ(document.at("mods").at("enabled").as_array().size(), 2u);
    // What toml11 refuses for a real fault stays refused.
    put(w.settingsFile(), "[mods]\nx = 1\n[[mods.enabled]]\nname = 'a'\n[mods]\ny = 2\n");
    // Here [mods] has two headers of its own, which TOML forbids. In the accepted fixture the
    // array of tables merely comes before its parent's single header.
    EXPECT_THROW(launcher::parse(w.settingsFile()), toml::syntax_error);
}

// Failures must be found before anything is written: the old file keeps its bytes, and no
// directory or temporary file appears. This holds for a bad record as well as for an existing
// document that cannot take the values.
TEST(SettingsSave, RefusesBeforeTouchingTheFile) {
    struct Case {
        char const* name;
        char const* existing; // nullptr: no settings file
        // Applied to a default record. The rows whose fault lies in the existing file leave the
        // record alone, so only the file can cause the failure.
        std::function<void(Settings&)> change;
        // Receives the save as a callable and runs it, so that each row can decide which exception
        // it expects and how closely to look at it.
        std::function<void(std::function<void()> const&)> expectFailure;
    };
    // Compares the full text, which names the setting, its value and its range. The message is
    // captured as a pointer, which is fine for the string literals passed below because they
    // outlive the checker.
    auto invalidMessage = [](char const* message) {
        return [message](std::function<void()> const& call) {
            try {
                call();
                ADD_FAILURE() << "no throw";
            } catch (std::invalid_argument const& e) {
                EXPECT_EQ(std::string(e.what()), message);
            }
        };
    };
    Case const cases[] = {
        {"invalid record, no file", nullptr, [](Settings& s) { s.volume = 101; },
         invalidMessage("Cannot save settings: Volume is 101; allowed range is 0 to 100.")},
        {"invalid record, existing file", "[audio]\nvolume = 5\n# mine\n", [](Settings& s) { s.postFx.grain = 0.25f; },
         invalidMessage("Cannot save settings: Film grain is 0.25; allowed range is 0 to 0.2.")},
        {"video is not a table", "video = 3\nkept = true\n", [](Settings&) {}, throws<toml::type_error>()},
        {"post_processing is an array of tables", "[[post_processing]]\nx = 1\n", [](Settings&) {},
         throws<toml::type_error>()},
        {"file damaged after start-up", "[audio\nvolume = 5\n", [](Settings&) {}, throws<toml::syntax_error>()},
    };
    for (auto const& c : cases) {
        Workspace w;
        if (c.existing != nullptr) put(w.settingsFile(), c.existing);
        Settings s;
        c.change(s);
        c.expectFailure([&] { launcher::save(w.path, s); });
        if (c.existing != nullptr) {
            EXPECT_EQ(slurp(w.settingsFile()), c.existing) << c.name;
        } else {
            // Stricter than checking for the file: the record must be validated before
            // build-release is created.
            EXPECT_FALSE(fs::exists(w.path / "build-release")) << c.name;
        }
        EXPECT_FALSE(fs::exists(w.path / "build-release" / "settings.toml.tmp")) << c.name;
    }
}

TEST(SettingsSave, WritesPointDecimalsUnderADecimalCommaLocale) {
    Settings s;
    // In a locale with a decimal comma, ordinary number formatting would give 0,25, which is not a
    // TOML float.
    s.stickDeadzone = 0.25;
    // The same record saved before the locale changes serves as the expected text, so no fixture
    // is needed.
    Workspace reference;
    launcher::save(reference.path, s);

    Workspace w;
    put(w.path / "game.toml", "");
    {
        // The inner braces end this object's life before the comparison and the reload, so only
        // the save runs while it exists. Where the locale is not installed, GTEST_SKIP returns
        // from the whole test.
        DecimalCommaLocale locale;
        if (!locale.active()) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
        launcher::save(w.path, s);
    }
    EXPECT_EQ(slurp(w.settingsFile()), slurp(reference.settingsFile()));
    EXPECT_EQ(describe(launcher::load(w.path)), describe(s));
}

TEST(SettingsCorruptFile, MovedAsideWithItsNotice) {
    Workspace w;
    put(w.path / "game.toml", gameToml);
    put(w.settingsFile(), "[video]\nsupersampling = = 4\n");
    // The new file name holds the time in whole seconds. Reading the clock before and after the
    // call gives inclusive bounds, so the test does not depend on when a second ticks over.
    auto const before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto const notice = launcher::setAsideCorruptSettings(w.path);
    auto const after =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();

    EXPECT_FALSE(fs::exists(w.settingsFile()));
    fs::path moved;
    // The directory should hold nothing but the moved file, so the last entry seen is that file.
    for (auto const& entry : fs::directory_iterator(w.path / "build-release")) moved = entry.path();
    std::string const name = moved.filename().string();
    std::string const prefix = "settings.toml.corrupt-";
    // rfind with position 0 matches only at the start of the name. This has to be an ASSERT,
    // because the lines below cut off the prefix and read a number from the rest.
    ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
    auto const seconds = std::stoll(name.substr(prefix.size()));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_EQ(slurp(moved), "[video]\nsupersampling = = 4\n");

    std::string syntaxMessage;
    // Parses the moved file again to obtain toml11's own message instead of repeating its wording
    // here.
    try {
        (void)launcher::parse(moved);
    } catch (toml::syntax_error const& e) {
        syntaxMessage = e.what();
    }
    ASSERT_FALSE(syntaxMessage.empty());
    // The document name inside toml11's message is the path it was read from.
    std::string const expectedReason = [&] {
        // The notice was made while the file still had its old path, so the new path in the fresh
        // message is swapped for the old one before comparing.
        std::string reason = syntaxMessage;
        auto const at = reason.find(moved.string());
        if (at != std::string::npos) reason.replace(at, moved.string().size(), w.settingsFile().string());
        return reason;
    }();
    EXPECT_EQ(notice, "settings.toml could not be parsed, so it was moved to " + name + " and defaults were loaded.\n" +
                          expectedReason);

    // The defaults the notice speaks of are those of game.toml, not just the built-in ones.
    EXPECT_EQ(describe(launcher::load(w.path)), describe(gameDefaults()));
}

// The three rounds normally fall within one second, so a name made from the time alone would be
// used again. Each text carries its own number, so an overwritten file leaves fewer than three
// contents.
TEST(SettingsCorruptFile, NeverReplacesAFileSetAsideBefore) {
    Workspace w;
    put(w.path / "game.toml", gameToml);
    std::set<std::string> contents;
    for (int i = 0; i < 3; ++i) {
        std::string const text = "broken = = " + std::to_string(i) + "\n";
        put(w.settingsFile(), text);
        EXPECT_FALSE(launcher::setAsideCorruptSettings(w.path).empty());
        contents.insert(text);
    }
    std::set<std::string> kept;
    // Compares sets of contents and not names, since directory order is unspecified and the way a
    // name is made unique is left open.
    for (auto const& entry : fs::directory_iterator(w.path / "build-release")) kept.insert(slurp(entry.path()));
    EXPECT_EQ(kept, contents);
}

TEST(SettingsCorruptFile, NothingToDoOrUnreadable) {
    Workspace w;
    // No build-release directory exists yet, and that is not an error.
    EXPECT_EQ(launcher::setAsideCorruptSettings(w.path), "");

    put(w.settingsFile(), "[audio]\nvolume = 5\n");
    EXPECT_EQ(launcher::setAsideCorruptSettings(w.path), "");
    EXPECT_EQ(slurp(w.settingsFile()), "[audio]\nvolume = 5\n");

    // A value of the wrong type is not a syntax error: the file stays.
    put(w.settingsFile(), "video = 3\n");
    EXPECT_EQ(launcher::setAsideCorruptSettings(w.path), "");
    EXPECT_TRUE(fs::exists(w.settingsFile()));

    fs::remove(w.settingsFile());
    // A directory in place of the file cannot be parsed, but it is not a corrupt document either,
    // so it must be reported and left where it is.
    fs::create_directory(w.settingsFile());
    try {
        (void)launcher::setAsideCorruptSettings(w.path);
        ADD_FAILURE() << "no throw";
    } catch (std::runtime_error const& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read " + w.settingsFile().string() + ": it is not a regular file");
    }
    EXPECT_TRUE(fs::is_directory(w.settingsFile()));
}

TEST(SettingsParse, InvalidUtf8IsASyntaxErrorNeverACrash) {
    // toml11 3.7 reads out of bounds when a single-quoted string holds a byte
    // that is not UTF-8; these must all come back as plain syntax errors.
    struct Case {
        char const* name;
        // The odd sequences sit at the edges of UTF-8: ED A0 80 would decode to U+D800, the first
        // surrogate, C0 AF is a two-byte spelling of the one-byte slash 2F, and F4 90 80 80 would
        // be U+110000, one past the last code point.
        std::string text;
    };
    Case const cases[] = {
        {"latin-1 in a literal string", "title = 'caf\xe9'\n"},
        {"latin-1 in a literal key", "'caf\xe9' = 1\n"},
        {"latin-1 in a multi-line literal string", "title = '''caf\xe9'''\n"},
        {"latin-1 in a comment", "# caf\xe9\n[audio]\nvolume = 5\n"},
        {"encoded surrogate", "title = '\xed\xa0\x80'\n"},
        {"overlong slash", "title = '\xc0\xaf'\n"},
        {"beyond U+10FFFF", "title = '\xf4\x90\x80\x80'\n"},
        {"truncated at the end", "title = 1 # \xe2\x82"},
    };
    for (auto const& c : cases) {
        Workspace w;
        put(w.settingsFile(), c.text);
        try {
            (void)launcher::parse(w.settingsFile());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (toml::syntax_error const& e) {
            // The message has to name the file, as the player may have to find and mend it.
            EXPECT_NE(std::string(e.what()).find(w.settingsFile().string()), std::string::npos) << c.name;
        }
        // parse leaves the file in place, so the same bytes can now go through the path taken at
        // start-up.
        auto const notice = launcher::setAsideCorruptSettings(w.path);
        EXPECT_EQ(notice.rfind("settings.toml could not be parsed, so it was moved to settings.toml.corrupt-", 0), 0u)
            << c.name;
    }

    Workspace w;
    // game.toml goes through the same check, but it is not moved aside: the error reaches the
    // caller of load.
    put(w.path / "game.toml", "title = 'd\xfcster'\n");
    EXPECT_THROW((void)launcher::load(w.path), toml::syntax_error);
}

TEST(SettingsParse, WellFormedUtf8PassesEverywhere) {
    Workspace w;
    // The counterpart to the refusals above, with two-, three- and four-byte characters in
    // comments, keys and both kinds of string, up to U+10FFFF, the last code point. A \x escape
    // takes in every hex digit that follows it, so the letter after one must not be a to f.
    put(w.path / "game.toml", "# caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae\n"
                              "'caf\xc3\xa9' = 'd\xc3\xbcster \xef\xbf\xbd'\n"
                              "title = \"\xf4\x8f\xbf\xbf\"\n"
                              "[audio]\nvolume = 7\n");
    EXPECT_EQ(launcher::load(w.path).volume, 7);
}

namespace {

std::string repeat(std::string const& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Builds a key of the given number of parts, such as a.a.a for 3. Zero gives a single part as
// well.
std::string dotted(std::size_t parts) {
    std::string key = "a";
    for (std::size_t i = 1; i < parts; ++i) key += ".a";
    return key;
}

} // namespace

// Too deep for the settings in any of the ways TOML nests: corrupt, like any
// other document toml11 refuses, and never handed to toml11's recursion.
TEST(SettingsNesting, DeeperThanTheLimitIsCorruptInEveryForm) {
    struct Case {
        char const* name;
        std::string text;
        // For arrays, "a = " fills four columns, so the 65th bracket stands in column 69. For
        // inline tables each "{a = " takes five, so the 65th brace is at 4 + 64 * 5 + 1 = 325. A
        // header or dotted key is reported where it starts. Rows ending in ":1:" check only the
        // line.
        char const* where; // line:column where the limit is passed
    };
    Case const cases[] = {
        {"arrays", "a = " + repeat("[", 65) + repeat("]", 65) + "\n", ":1:69"},
        {"inline tables", "a = " + repeat("{a = ", 65) + "1" + repeat("}", 65) + "\n", ":1:325"},
        {"table header", "[video]\nvolume = 5\n\n[" + dotted(33) + "]\n", ":4:1"},
        {"array of tables header", "[[" + dotted(33) + "]]\n", ":1:1"},
        {"dotted key", "[video]\n" + dotted(33) + " = 1\n", ":2:1"},
        {"dotted keys inside inline tables", "a = " + repeat("{a.a = ", 22) + "1" + repeat("}", 22) + "\n", ":1:"},
        {"arrays of inline tables", "a = " + repeat("[{a = ", 33) + "1" + repeat("}]", 33) + "\n", ":1:"},
        {"20 KB nested 10,000 deep", "a = " + repeat("[", 10000) + repeat("]", 10000) + "\n", ":1:69"},
        {"never closed", "a = " + repeat("[", 100000), ":1:69"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        put(w.path / "game.toml", gameToml);
        put(w.settingsFile(), c.text);
        try {
            (void)launcher::parse(w.settingsFile());
            ADD_FAILURE() << "accepted";
        } catch (toml::syntax_error const& e) {
            std::string const message = e.what();
            EXPECT_NE(message.find("tables and arrays nested deeper than 64 levels"), std::string::npos) << message;
            EXPECT_NE(message.find(w.settingsFile().string() + c.where), std::string::npos) << message;
        }
        auto const notice = launcher::setAsideCorruptSettings(w.path);
        EXPECT_EQ(notice.rfind("settings.toml could not be parsed, so it was moved to settings.toml.corrupt-", 0), 0u)
            << notice;
        // With the deep file out of the way, the load must succeed on game.toml alone.
        EXPECT_EQ(describe(launcher::load(w.path)), describe(gameDefaults()));
        for (auto const& entry : fs::directory_iterator(w.path / "build-release"))
            EXPECT_EQ(slurp(entry.path()), c.text) << "the player's file is kept as it was";

        // The same text is now put in the other layer, where there is nothing to fall back on.
        put(w.path / "game.toml", c.text);
        EXPECT_THROW((void)launcher::load(w.path), toml::syntax_error) << "game.toml is refused the same way";
    }
}

TEST(SettingsNesting, UpToTheLimitParses) {
    struct Case {
        char const* name;
        std::string text;
        // May be less than the count held against the limit, since a header part before the last
        // counts twice. A header of 32 parts counts 2 * 32 - 1 = 63, and its array makes 64, while
        // the parsed document has 32 tables and one array, so 33.
        std::size_t depth; // of the document toml11 makes
    };
    Case const cases[] = {
        {"arrays", "a = " + repeat("[", 63) + "[1]" + repeat("]", 63) + "\n", 64},
        {"inline tables", "a = " + repeat("{a = ", 64) + "1" + repeat("}", 64) + "\n", 64},
        {"table header, with an array in it", "[" + dotted(32) + "]\nb = [1]\n", 33},
        {"dotted key", dotted(33) + " = 1\n", 32},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        put(w.settingsFile(), c.text);
        // Getting a document back at all shows that the limit itself is still allowed; the depth
        // shows that none of the nesting was dropped.
        EXPECT_EQ(toml_depth::depth(launcher::parse(w.settingsFile())), c.depth);
    }
}

// The count follows TOML's lexical rules: brackets inside strings and
// comments are text, and a dot inside a quoted key joins nothing.
TEST(SettingsNesting, CountsLevelsNotBrackets) {
    struct Case {
        char const* name;
        std::string text;
        // Levels as counted from the text. The key a.b.c gives 4, two for each part before the
        // last, and [a.b] gives 3.
        std::size_t depth;
    };
    // 200 opening brackets, far beyond the limit of 64, so counting them even once inside a string
    // or comment would change the depth and set the offset.
    std::string const many = repeat("[{", 100);
    Case const cases[] = {
        {"empty", "", 0},
        {"plain keys", "a = 1\nb = 'x'\n", 0},
        {"array", "a = [1, 2]", 1},
        {"array and inline table in an array", "a = [[1], {b = [2]}]", 3},
        {"table", "[video]\nvolume = 5\n", 1},
        {"inline table in a table", "[a]\nb = {}\n", 2},
        {"each header part but the last may be an array of tables", "[a.b]\n", 3},
        {"array of tables", "[[a]]\nb = [1]\n", 3},
        {"dotted key", "a.b.c = 1\n", 4},
        {"basic string", "s = \"" + many + "\\\"" + many + "\"\n", 0},
        {"literal string", "s = '" + many + "'\n", 0},
        {"multi-line basic string", "s = \"\"\"\n" + many + "\\\"\"\"" + many + "\n\"\"\"\"\n", 0},
        {"multi-line literal string", "s = '''\n" + many + "''" + many + "'''\n", 0},
        {"comment", "# " + many + "\na = 1 # " + many + "\n", 0},
        {"quoted key", "\"a.b.c\" = [1]\n'x.y' = 2\n[\"p.q\"]\n", 1},
        {"header after a multi-line array", "a = [\n  1,\n  [2],\n]\n[b]\n", 2},
    };
    for (auto const& c : cases) {
        auto const found = launcher::settings_detail::nesting(c.text, 64);
        EXPECT_EQ(found.depth, c.depth) << c.name;
        // The offset marks where the limit was passed; npos means that it never was.
        EXPECT_EQ(found.offset, std::string::npos) << c.name;
        // toml11 takes each of these, and its document is no deeper than counted.
        try {
            std::istringstream stream(c.text);
            // At most, not equal: [a.b] counts 3 because a might be an array of tables, but toml11
            // makes only two nested tables from it. A count below the real depth would let a
            // document past the limit.
            EXPECT_LE(toml_depth::depth(toml::parse(stream)), c.depth) << c.name;
        } catch (toml::syntax_error const& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}
