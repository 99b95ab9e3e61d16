#pragma once
// Text in any script. The launcher's face is ImGui's built-in font, which
// holds ASCII and Latin-1 only, so a disc in a folder named in Japanese or a
// cheat named in Cyrillic would read as "????". Fonts that fontconfig offers
// are merged behind the built-in one for every character it lacks. They are
// mapped, not read: the kernel pages in only what a glyph needs, and ImGui
// rasterises a glyph the first time it is drawn, so a fallback costs nothing
// until a character needs it. Without fontconfig, or without a usable font,
// nothing is merged and the launcher looks exactly as it does with the
// built-in font alone.
#include <cstddef>
#include <string>
#include <vector>

struct ImFontAtlas;

namespace launcher {

struct FontFile {
    std::string path;
    int index = 0; // the face within a collection (.ttc)
};

// Scalable fonts for sans-serif text in fontconfig's order of preference
// (which follows the player's language), each adding characters the ones
// before it lack. Empty without fontconfig. Safe to call from any thread.
std::vector<FontFile> fallbackFonts();

// Owns the mapped font files, which must outlive the atlas they are merged
// into: destroy it after the ImGui context.
class FallbackFonts {
public:
    FallbackFonts() = default;
    ~FallbackFonts();
    FallbackFonts(FallbackFonts const&) = delete;
    FallbackFonts& operator=(FallbackFonts const&) = delete;

    // Merges each usable file into the last font added to `atlas`; returns
    // how many were merged. Files that cannot be read are left out.
    int merge(ImFontAtlas& atlas, std::vector<FontFile> const& files);

private:
    struct Mapping {
        void* data;
        std::size_t size;
    };
    std::vector<Mapping> mappings;
};

namespace font_detail {
// Whether face `index` of this font file has what ImGui's rasteriser needs:
// a character map and outlines (TrueType or CFF). Colour bitmap fonts and
// damaged files fail here rather than inside ImGui, which asserts on them.
bool rasterisable(unsigned char const* data, std::size_t size, int index);
} // namespace font_detail

} // namespace launcher
