// Text in other scripts: a disc path and cheat names in Japanese, Cyrillic and
// Greek, emoji, Arabic in the order it is read, Thai and Devanagari are drawn
// from real glyphs, not from the "?" that stands in for missing ones; fallback
// faces open only when a character needs them and sit on the text's baseline
// at its x-height.
#include "app/fonts.hpp"
#include "app/setup_page.hpp"
#include "cheats/catalogue.hpp"
#include "cheats/cheats_page.hpp"
#include "tests/support/test_files.hpp"
#include "ui/bidi.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& b, int v) {
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    b.push_back(static_cast<unsigned char>(v & 0xFF));
}
void put32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(v >> shift));
}

// An sfnt face with head (units per em 2000), hhea (ascender 1600,
// descender -400) and, when osVersion >= 0, an OS/2 table of that version
// with an x-height of 1000.
Bytes face(int osVersion) {
    std::vector<std::pair<char const*, Bytes>> tables;
    Bytes head(54, 0);
    head[18] = 2000 >> 8, head[19] = 2000 & 0xFF;
    Bytes hhea;
    put32(hhea, 0x00010000);
    put16(hhea, 1600);
    put16(hhea, -400);
    hhea.resize(36, 0);
    tables.push_back({"head", head});
    tables.push_back({"hhea", hhea});
    if (osVersion >= 0) {
        Bytes os2;
        put16(os2, osVersion);
        os2.resize(86, 0);
        put16(os2, 1000);
        os2.resize(96, 0);
        tables.push_back({"OS/2", os2});
    }
    Bytes b;
    put32(b, 0x00010000);
    put16(b, static_cast<int>(tables.size()));
    b.resize(12, 0);
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 16 * tables.size());
    for (auto const& [tag, data] : tables) {
        b.insert(b.end(), tag, tag + 4);
        put32(b, 0);
        put32(b, offset);
        put32(b, static_cast<std::uint32_t>(data.size()));
        offset += static_cast<std::uint32_t>(data.size());
    }
    for (auto const& table : tables) b.insert(b.end(), table.second.begin(), table.second.end());
    return b;
}

Bytes collectionOf(Bytes const& one) {
    Bytes b{'t', 't', 'c', 'f'};
    put32(b, 0x00010000);
    put32(b, 1);
    put32(b, 16);
    // Offsets inside a collection count from the start of the file.
    Bytes moved = one;
    for (std::size_t i = 0; i < (moved.size() >= 12 ? ((moved[4] << 8) | moved[5]) : 0u); ++i) {
        std::size_t const at = 12 + 16 * i + 8;
        std::uint32_t const offset = (std::uint32_t{moved[at]} << 24 | std::uint32_t{moved[at + 1]} << 16 |
                                      std::uint32_t{moved[at + 2]} << 8 | moved[at + 3]) +
                                     16;
        for (int k = 0; k < 4; ++k)
            moved[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(offset >> (24 - 8 * k));
    }
    b.insert(b.end(), moved.begin(), moved.end());
    return b;
}

} // namespace

TEST(FontFiles, FaceProportionsComeFromWholeTablesOnly) {
    Bytes const whole = face(4);
    Bytes cut = whole;
    cut.resize(cut.size() - 20); // the last table runs past the end
    struct Case {
        char const* what;
        Bytes data;
        int index;
        bool read;
        float xShare, emShare;
    };
    std::vector<Case> const cases = {
        {"x-height from OS/2", face(4), 0, true, 0.5f, 1.0f},
        {"OS/2 before version 2 has no x-height", face(1), 0, true, 0.0f, 1.0f},
        {"no OS/2", face(-1), 0, true, 0.0f, 1.0f},
        {"a face of a collection", collectionOf(face(4)), 0, true, 0.5f, 1.0f},
        {"a face the collection does not have", collectionOf(face(4)), 1, false, 0, 0},
        {"a table past the end of the file", cut, 0, false, 0, 0},
        {"directory cut short", Bytes(whole.begin(), whole.begin() + 20), 0, false, 0, 0},
        {"not a font", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, false, 0, 0},
        {"empty", Bytes{}, 0, false, 0, 0},
    };
    for (Case const& c : cases) {
        float xShare = -1.0f, emShare = -1.0f;
        bool const read = launcher::font_detail::sfntShares(c.data.data(), c.data.size(), c.index, xShare, emShare);
        EXPECT_EQ(read, c.read) << c.what;
        if (!read || !c.read) continue;
        EXPECT_FLOAT_EQ(xShare, c.xShare) << c.what;
        EXPECT_FLOAT_EQ(emShare, c.emShare) << c.what;
    }
}

namespace {

std::string const discPath = "/home/player/ディスク/Диск/Δίσκος/disc.bin";

// Codepoints of TEXT for which the font stack has no glyph at the size
// drawn: each would be drawn as the fallback character.
std::u32string missingGlyphs(std::string const& text) {
    ImFontBaked* baked = ImGui::GetFontBaked();
    std::u32string missing;
    for (char const* p = text.c_str(); *p != 0;) {
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, nullptr);
        if (baked->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) missing += static_cast<char32_t>(c);
    }
    return missing;
}

struct ScriptsFixture {
    launcher::PageContext context = launcher::makePageContext(1.0f);
    launcher::SetupForm form;
    launcher::Cheats cheats;
    std::string notice;
    bool dirty = false;
    std::vector<std::string> names;
    std::u32string missing; // over the path and every name, found while drawing
    // Outlives the harness's context, whose atlas reads the mapped files.
    launcher::FallbackFonts fallbacks{launcher::searchFonts()};
    uitest::Harness ui{[this] {
                           ImGui::SetNextWindowPos(ImVec2(0, 0));
                           ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
                           ImGui::Begin("Content", nullptr, ImGuiWindowFlags_NoDecoration);
                           launcher::drawSetupPage(context, form, nullptr);
                           launcher::drawCheatsPage(context, cheats, form, nullptr, "/nowhere", notice, dirty);
                           missing = missingGlyphs(discPath);
                           for (std::string const& name : names) missing += missingGlyphs(name);
                           ImGui::End();
                       },
                       960, 1600};

    ScriptsFixture() {
        context.preferencesLoaded = true;
        std::snprintf(form.discPath.data(), form.discPath.size(), "%s", discPath.c_str());
        std::ifstream file(std::string(FIXTURES) + "/scripts.cht", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        cheats = launcher::parseCheats(text.str());
        for (auto const& entry : cheats.entries) names.push_back(entry.name);
    }
};

} // namespace

TEST(FontStack, DiscPathAndCheatNamesInThreeScriptsAreDrawnFromRealGlyphs) {
    if (launcher::searchFonts() == nullptr) GTEST_SKIP() << "built without fontconfig";

    {
        // The built-in font alone lacks them: what the check below would catch.
        ScriptsFixture alone;
        alone.ui.frame(2);
        for (char32_t c : {U'デ', U'Д', U'Δ', U'✓'})
            EXPECT_NE(alone.missing.find(c), std::u32string::npos) << static_cast<unsigned>(c);
    }

    ScriptsFixture f;
    ASSERT_TRUE(f.fallbacks.attach(*ImGui::GetIO().Fonts));
    f.ui.frame(2);
    ASSERT_EQ(f.names.size(), 3u);
    for (std::string const& name : f.names) {
        // Shown as a group heading and the cheat's own name under it.
        auto const split = name.rfind('\\');
        EXPECT_TRUE(f.ui.shows(name.substr(0, split))) << name;
        EXPECT_TRUE(f.ui.shows(name.substr(split + 1))) << name;
    }
    std::string missing;
    for (char32_t c : f.missing) missing += std::to_string(static_cast<unsigned>(c)) + " ";
    EXPECT_EQ(missing, "") << "codepoints drawn as the fallback character";
}

namespace {

std::string utf8(char32_t c) {
    char buffer[5] = {};
    ImTextCharToUtf8(buffer, static_cast<unsigned int>(c));
    return buffer;
}

// A bare frame with the built-in font and the fallback behind it; `glyphs`
// runs inside the frame, where glyphs load.
struct GlyphFixture {
    launcher::FallbackFonts fallbacks{launcher::searchFonts()};
    std::function<void()> glyphs;
    uitest::Harness ui{[this] {
        ImGui::Begin("Glyphs");
        if (glyphs) glyphs();
        ImGui::End();
    }};
    GlyphFixture() { attached = fallbacks.attach(*ImGui::GetIO().Fonts); }
    bool attached = false;

    ImFontGlyph glyph(char32_t c) {
        ImFontGlyph found;
        glyphs = [&] {
            if (ImFontGlyph* g = ImGui::GetFontBaked()->FindGlyphNoFallback(static_cast<ImWchar>(c))) found = *g;
        };
        ui.frame();
        glyphs = nullptr;
        return found;
    }
};

} // namespace

TEST(FontStack, FallbackFacesOpenOnlyForCharactersThatNeedThem) {
    if (launcher::searchFonts() == nullptr) GTEST_SKIP() << "built without fontconfig";
    GlyphFixture f;
    ASSERT_TRUE(f.attached);
    f.ui.frame(2); // the built-in font, Latin only
    EXPECT_TRUE(f.fallbacks.opened().empty());
    f.glyph(U'a');
    f.glyph(U'é');
    EXPECT_TRUE(f.fallbacks.opened().empty()) << "Latin-1 comes from the built-in font";

    ASSERT_NE(f.glyph(U'Д').Codepoint, 0u);
    auto const opened = f.fallbacks.opened();
    ASSERT_EQ(opened.size(), 1u);
    for (char const* style : {"Bold", "Oblique", "Italic", "Serif", "Mono", "Math"})
        EXPECT_EQ(opened[0].path.find(style), std::string::npos) << opened[0].path;
    // Further letters of a script the open face has take no other face.
    f.glyph(U'ж');
    f.glyph(U'Ы');
    EXPECT_EQ(f.fallbacks.opened().size(), 1u);
}

TEST(FontStack, EveryScriptDrawsFromARealGlyph) {
    if (launcher::searchFonts() == nullptr) GTEST_SKIP() << "built without fontconfig";
    GlyphFixture f;
    ASSERT_TRUE(f.attached);
    struct Case {
        char const* script;
        char32_t c;
        bool colour;
    };
    std::vector<Case> const cases = {
        {"Greek", U'Ω', false},
        {"Cyrillic", U'Ж', false},
        {"Japanese", U'デ', false},
        {"Chinese", U'龍', false},
        {"Korean", U'한', false},
        {"CJK above U+FFFF", U'\U00020B9F', false},
        {"Hebrew", U'ש', false},
        {"Arabic, joined initial form", U'\uFEB3', false},
        {"Arabic, lam-alef ligature", U'\uFEFC', false},
        {"Thai", U'ก', false},
        {"Devanagari", U'क', false},
        {"emoji above U+FFFF, in colour", U'\U0001F3AE', true},
        {"emoji, face", U'\U0001F600', true},
    };
    for (Case const& c : cases) {
        ImFontGlyph const g = f.glyph(c.c);
        EXPECT_EQ(g.Codepoint, static_cast<unsigned>(c.c)) << c.script << ": no glyph";
        EXPECT_TRUE(g.Visible) << c.script;
        EXPECT_EQ(g.Colored != 0, c.colour) << c.script;
    }
}

TEST(FontStack, ArabicCheatNameIsDrawnJoinedInReadingOrder) {
    if (launcher::searchFonts() == nullptr) GTEST_SKIP() << "built without fontconfig";
    GlyphFixture f;
    ASSERT_TRUE(f.attached);
    std::string const name = "\u0633\u0644\u0627\u0645 \u0643\u0628\u064A\u0631"; // "big peace"
    std::string const shown = launcher::visualOrder(name);
    ASSERT_NE(shown, name);
    for (char const* p = shown.c_str(); *p != 0;) {
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, nullptr);
        EXPECT_NE(f.glyph(c).Codepoint, 0u) << "U+" << std::hex << c;
        // Joined forms, not the isolated letters stored in the file.
        EXPECT_TRUE(c == ' ' || c >= 0xFB50) << "U+" << std::hex << c;
    }
}

TEST(FontStack, FallbackLettersSitOnTheBaselineAtTheXHeight) {
    if (launcher::searchFonts() == nullptr) GTEST_SKIP() << "built without fontconfig";
    GlyphFixture f;
    ASSERT_TRUE(f.attached);
    ImFontGlyph const latin = f.glyph(U'x');
    ASSERT_TRUE(latin.Visible);
    // Letters shaped as the Latin x in Cyrillic and Greek: their feet stand
    // on the same line and their tops reach the same height.
    for (char32_t c : {U'х', U'κ'}) {
        ImFontGlyph const g = f.glyph(c);
        ASSERT_TRUE(g.Visible) << utf8(c);
        EXPECT_NEAR(g.Y1, latin.Y1, 0.5f) << utf8(c) << ": baseline";
        EXPECT_NEAR(g.Y0, latin.Y0, 0.5f) << utf8(c) << ": x-height";
    }
}

TEST(FontStack, WithoutFontconfigNothingIsAttached) {
    uitest::Harness ui{[] {}};
    launcher::FallbackFonts none{nullptr};
    EXPECT_FALSE(none.attach(*ImGui::GetIO().Fonts));
}

TEST(FontStack, EachCharacterAsksFontconfigOnceAndOneNoFontHasNever) {
    std::shared_ptr<launcher::FontSearch> const search = launcher::searchFonts();
    if (search == nullptr) GTEST_SKIP() << "built without fontconfig";
    // Private use characters of plane 15: no installed font draws them, and a
    // cheat file full of them once cost a fontconfig sort each, every time.
    std::string privateUse;
    for (char32_t c = 0xF0000; c < 0xF0200; ++c) privateUse += utf8(c);
    std::string const cyrillic = "Живая вода";

    launcher::FallbackFonts fallbacks{search};
    float size = 17.0f;
    uitest::Harness ui{[&] {
        ImGui::Begin("Glyphs");
        ImGui::PushFont(nullptr, size);
        ImGui::TextUnformatted(privateUse.c_str());
        ImGui::TextUnformatted(cyrillic.c_str());
        ImGui::PopFont();
        ImGui::End();
    }};
    ASSERT_TRUE(fallbacks.attach(*ImGui::GetIO().Fonts));
    ui.frame(2);
    std::size_t const first = launcher::fontSorts(*search);
    EXPECT_LE(first, 1u) << "at most the one for the first Cyrillic letter; none for a character no font has";
    EXPECT_EQ(fallbacks.opened().size(), 1u);

    // Another size bakes every glyph again, and asks nobody again.
    size = 31.0f;
    ui.frame(2);
    EXPECT_EQ(launcher::fontSorts(*search), first);
    EXPECT_TRUE(launcher::fontFor(*search, 0xF0001).path.empty());
    EXPECT_EQ(launcher::fontSorts(*search), first);
}
