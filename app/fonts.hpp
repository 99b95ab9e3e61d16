#pragma once
// Text in any script. The launcher's face is ImGui's built-in font, which
// holds ASCII and Latin-1 only, so a disc in a folder named in Japanese or a
// cheat named in Cyrillic would read as "????". Behind it sits one more font
// source that opens a fallback face only when a character needs one: the
// first character of a script the open faces lack asks fontconfig for a
// regular, upright sans-serif face that has it, and maps that one file.
// Opening every face fontconfig offers at start cost half again the start-up
// time and memory of a bare window, for scripts most players never see.
//
// Each fallback face is sized so that its x-height matches the built-in
// font's (its em, where it has no Latin letters), and drawn on the built-in
// font's baseline, so a line mixing scripts reads as one line. Colour emoji
// fonts, which hold bitmaps at one large size, are scaled down to the text.
// Without fontconfig, or without a usable font, the launcher looks exactly
// as it does with the built-in font alone and missing characters show "?".
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct ImFontAtlas;

namespace launcher {

struct FontFile {
    std::string path;
    int index = 0;       // the face within a collection (.ttc)
    bool colour = false; // colour glyphs (emoji)
};

// fontconfig's configuration and font list. Reading its caches takes a few
// milliseconds, so start-up loads it beside the window; only the main thread
// uses it afterwards.
class FontSearch;
std::shared_ptr<FontSearch> searchFonts(); // null without fontconfig

// The regular, upright sans-serif face that draws `c`, or an empty path. A
// colour face is chosen only for emoji.
FontFile fontFor(FontSearch& search, char32_t c);
// How many times fontconfig was asked to sort its fonts for a character.
std::size_t fontSorts(FontSearch const& search);

// The fallback source of one atlas. Destroy it after the ImGui context: the
// atlas reads the mapped files and calls back into it until then.
class FallbackFonts {
public:
    explicit FallbackFonts(std::shared_ptr<FontSearch> search);
    ~FallbackFonts();
    FallbackFonts(FallbackFonts const&) = delete;
    FallbackFonts& operator=(FallbackFonts const&) = delete;

    // Puts the fallback behind the last font added to `atlas`, which must
    // use ImGui's FreeType loader. False, and nothing added, without a
    // search or with another loader.
    bool attach(ImFontAtlas& atlas);

    // The faces opened so far, in the order characters first needed them.
    std::vector<FontFile> opened() const;

    struct State;

private:
    std::unique_ptr<State> state;
};

namespace font_detail {
// Emoji, as opposed to symbols that text fonts also draw: the characters a
// colour face may draw.
bool emoji(char32_t c);
// Shares of the height FreeType fits a text size into (ascender to
// descender) taken by the x-height (0 when the font does not say) and by the
// em, read from face `index` of a font file's tables. False for a file
// without whole tables.
bool sfntShares(unsigned char const* data, std::size_t size, int index, float& xShare, float& emShare);
} // namespace font_detail

} // namespace launcher
