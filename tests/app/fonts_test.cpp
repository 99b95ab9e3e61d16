// Text in other scripts: which font files the rasteriser can take, and that a
// disc path and cheat names in Japanese, Cyrillic and Greek are drawn from
// real glyphs of the font stack, not from the "?" that stands in for missing ones.
#include "app/fonts.hpp"
#include "app/setup_page.hpp"
#include "cheats/catalogue.hpp"
#include "cheats/cheats_page.hpp"
#include "tests/support/test_files.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void put32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(v >> shift));
}

// An sfnt header and table directory; every table is empty and lies at the end.
Bytes face(char const* version, std::vector<char const*> const& tags) {
    Bytes b(version, version + 4);
    b.push_back(0);
    b.push_back(static_cast<unsigned char>(tags.size()));
    for (int i = 0; i < 6; ++i) b.push_back(0); // search fields, unused
    std::uint32_t const end = static_cast<std::uint32_t>(12 + 16 * tags.size());
    for (char const* tag : tags) {
        b.insert(b.end(), tag, tag + 4);
        put32(b, 0);   // checksum
        put32(b, end); // offset
        put32(b, 0);   // length
    }
    return b;
}

char const trueTypeVersion[] = {0, 1, 0, 0};

// A collection of the given faces, each placed after the header.
Bytes collection(std::vector<Bytes> const& faces) {
    Bytes b{'t', 't', 'c', 'f'};
    put32(b, 0x00010000);
    put32(b, static_cast<std::uint32_t>(faces.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 4 * faces.size());
    for (Bytes const& f : faces) {
        put32(b, offset);
        offset += static_cast<std::uint32_t>(f.size());
    }
    for (Bytes const& f : faces) b.insert(b.end(), f.begin(), f.end());
    return b;
}

} // namespace

TEST(FontFiles, OnlyFacesWithACharacterMapAndOutlinesAreTaken) {
    Bytes const trueType = face(trueTypeVersion, {"cmap", "glyf", "head", "hhea", "hmtx", "loca"});
    Bytes const cff = face("OTTO", {"CFF ", "cmap", "head", "hhea", "hmtx"});
    Bytes const colourBitmaps = face(trueTypeVersion, {"CBDT", "CBLC", "cmap", "head", "hhea", "hmtx"});
    Bytes pastTheEnd = trueType;
    pastTheEnd[12 + 12 + 3] = 0xFF; // first table's length
    struct Case {
        char const* what;
        Bytes data;
        int index;
        bool taken;
    };
    std::vector<Case> const cases = {
        {"TrueType outlines", trueType, 0, true},
        {"CFF outlines", cff, 0, true},
        {"colour bitmaps only", colourBitmaps, 0, false},
        {"no character map", face(trueTypeVersion, {"glyf", "head", "hhea", "hmtx", "loca"}), 0, false},
        {"CFF2, which the rasteriser cannot read", face("OTTO", {"CFF2", "cmap", "head", "hhea", "hmtx"}), 0, false},
        {"glyf without loca", face(trueTypeVersion, {"cmap", "glyf", "head", "hhea", "hmtx"}), 0, false},
        {"a face index in a single font", trueType, 1, false},
        {"table directory cut short", Bytes(trueType.begin(), trueType.end() - 20), 0, false},
        {"a table past the end of the file", pastTheEnd, 0, false},
        {"second face of a collection", collection({colourBitmaps, cff}), 1, true},
        {"first face of that collection", collection({colourBitmaps, cff}), 0, false},
        {"a face the collection does not have", collection({trueType, cff}), 2, false},
        {"not a font", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, false},
        {"empty", Bytes{}, 0, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(launcher::font_detail::rasterisable(c.data.data(), c.data.size(), c.index), c.taken) << c.what;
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
    launcher::FallbackFonts fallbacks;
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
    std::vector<launcher::FontFile> const files = launcher::fallbackFonts();
    if (files.empty()) GTEST_SKIP() << "fontconfig offers no font here (install fonts-dejavu-core and fonts-noto-cjk)";

    {
        // The built-in font alone lacks them: what the check below would catch.
        ScriptsFixture alone;
        alone.ui.frame(2);
        for (char32_t c : {U'デ', U'Д', U'Δ', U'✓'})
            EXPECT_NE(alone.missing.find(c), std::u32string::npos) << static_cast<unsigned>(c);
    }

    ScriptsFixture f;
    ASSERT_GT(f.fallbacks.merge(*ImGui::GetIO().Fonts, files), 0);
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
