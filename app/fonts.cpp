#include "fonts.hpp"

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#ifdef DUSKMERE_WITH_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unordered_map>

namespace launcher {

namespace font_detail {

bool emoji(char32_t c) { return c >= 0x1F000 && c <= 0x1FAFF; }

namespace {

// Characters that steer how their neighbours are drawn (variation selectors,
// joiners, direction marks) and have no shape of their own: drawn as nothing
// rather than as "?" when no face has them.
bool ignorable(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE007F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// Characters ImGui asks every font for while setting a font up (the stand-in
// for a missing glyph, the ellipsis). Answered by the built-in font alone, so
// that setting up opens no fallback face, and a missing glyph reads "?" as it
// always has.
bool setupOnly(char32_t c) { return c == 0xFFFD || c == 0x2026 || c == 0x0085; }

// A family fontconfig may offer for a character that no sans-serif face has:
// serif, monospaced and mathematical faces look out of place in a label.
bool sansFamily(char const* family) {
    std::string const name = family;
    bool const serif = name.find("Serif") != std::string::npos && name.find("Sans") == std::string::npos;
    return !serif && name.find("Mono") == std::string::npos && name.find("Math") == std::string::npos;
}

// Share of the height FreeType fits the text size into (ascender to
// descender) taken by the x-height, or by the em when the face has no x.
float xHeightShare(FT_Face face) {
    float const span = static_cast<float>(face->ascender - face->descender);
    if (span <= 0.0f) return 0.0f;
    auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version >= 2 && os2->sxHeight > 0) return static_cast<float>(os2->sxHeight) / span;
    FT_UInt const x = FT_Get_Char_Index(face, 'x');
    if (x != 0 && FT_Load_Glyph(face, x, FT_LOAD_NO_SCALE) == 0 && face->glyph->metrics.horiBearingY > 0)
        return static_cast<float>(face->glyph->metrics.horiBearingY) / span;
    return 0.0f;
}

std::uint32_t big32(unsigned char const* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
int big16(unsigned char const* p) { return static_cast<std::int16_t>((p[0] << 8) | p[1]); }

} // namespace

// The same shares read from the font's tables, for a face not yet opened:
// opening a large collection a second time only to measure it would double
// what the first character of its script costs. False when the tables are
// not there or not whole.
bool sfntShares(unsigned char const* data, std::size_t size, int index, float& xShare, float& emShare) {
    if (size < 12 || index < 0) return false;
    std::size_t face = 0;
    if (std::memcmp(data, "ttcf", 4) == 0) {
        std::uint32_t const faces = big32(data + 8);
        if (static_cast<std::uint32_t>(index) >= faces || 12 + 4 * std::size_t{faces} > size) return false;
        face = big32(data + 12 + 4 * static_cast<std::size_t>(index));
    }
    if (face > size - 12) return false;
    std::size_t const tables = (std::size_t{data[face + 4]} << 8) | data[face + 5];
    if (tables > (size - face - 12) / 16) return false;
    unsigned char const *head = nullptr, *hhea = nullptr, *os2 = nullptr;
    std::uint32_t os2Length = 0;
    for (std::size_t i = 0; i < tables; ++i) {
        unsigned char const* record = data + face + 12 + 16 * i;
        std::uint32_t const offset = big32(record + 8), length = big32(record + 12);
        if (std::uint64_t{offset} + length > size) return false;
        if (std::memcmp(record, "head", 4) == 0 && length >= 54) head = data + offset;
        if (std::memcmp(record, "hhea", 4) == 0 && length >= 36) hhea = data + offset;
        if (std::memcmp(record, "OS/2", 4) == 0) os2 = data + offset, os2Length = length;
    }
    if (head == nullptr || hhea == nullptr) return false;
    int ascender = big16(hhea + 4), descender = big16(hhea + 6);
    // FreeType's rule: the typographic values when the horizontal header has none.
    if (ascender == 0 && descender == 0 && os2 != nullptr && os2Length >= 72)
        ascender = big16(os2 + 68), descender = big16(os2 + 70);
    float const span = static_cast<float>(ascender - descender);
    if (span <= 0.0f) return false;
    emShare = static_cast<float>((head[18] << 8) | head[19]) / span;
    int const version = os2 != nullptr && os2Length >= 2 ? (os2[0] << 8) | os2[1] : 0;
    xShare = version >= 2 && os2Length >= 88 && big16(os2 + 86) > 0 ? static_cast<float>(big16(os2 + 86)) / span : 0.0f;
    return true;
}

namespace {

float emShare(FT_Face face) {
    float const span = static_cast<float>(face->ascender - face->descender);
    return span > 0.0f ? static_cast<float>(face->units_per_EM) / span : 0.0f;
}

} // namespace
} // namespace font_detail

#ifdef DUSKMERE_WITH_FONTCONFIG

class FontSearch {
public:
    FcConfig* config = nullptr;
    // Every character some installed font has. A sort for a character no
    // font has walks every font and finds nothing, a few milliseconds each:
    // a cheat file of private-use characters stalled the frame for seconds.
    // Built once, beside the window, it answers those at once.
    FcCharSet* anyFont = nullptr;
    std::size_t sorts = 0;
    ~FontSearch() {
        if (anyFont != nullptr) FcCharSetDestroy(anyFont);
        if (config != nullptr) FcConfigDestroy(config);
    }
};

namespace {

FcCharSet* everyFontsCharacters(FcConfig* config) {
    FcCharSet* all = FcCharSetCreate();
    if (all == nullptr) return nullptr;
    for (FcSetName const which : {FcSetSystem, FcSetApplication}) {
        FcFontSet* set = FcConfigGetFonts(config, which);
        if (set == nullptr) continue;
        for (int i = 0; i < set->nfont; ++i) {
            FcCharSet* has = nullptr;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch)
                FcCharSetMerge(all, has, nullptr);
        }
    }
    return all;
}

} // namespace

std::size_t fontSorts(FontSearch const& search) { return search.sorts; }

std::shared_ptr<FontSearch> searchFonts() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return nullptr;
    auto search = std::make_shared<FontSearch>();
    search->config = config;
    search->anyFont = everyFontsCharacters(config);
    return search;
}

FontFile fontFor(FontSearch& search, char32_t c) {
    FontFile found;
    if (search.anyFont != nullptr && !FcCharSetHasChar(search.anyFont, c)) return found;
    bool const emoji = font_detail::emoji(c);
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return found;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(emoji ? "emoji" : "sans-serif"));
    if (FcCharSet* wanted = FcCharSetCreate()) {
        FcCharSetAddChar(wanted, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcCharSetDestroy(wanted);
    }
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_COLOR, emoji ? FcTrue : FcFalse);
    FcConfigSubstitute(search.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The whole sorted list, not the best match alone: the best match for a
    // character only a bold or serif face has is that face, and it is the
    // next regular sans-serif one that is wanted.
    ++search.sorts;
    if (FcFontSet* set = FcFontSort(search.config, pattern, FcFalse, nullptr, &result)) {
        for (int i = 0; i < set->nfont && found.path.empty(); ++i) {
            FcPattern* font = set->fonts[i];
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            int slant = FC_SLANT_ROMAN, weight = FC_WEIGHT_REGULAR, index = 0;
            FcBool scalable = FcTrue, colour = FcFalse;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c)) continue;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
            FcPatternGetBool(font, FC_COLOR, 0, &colour);
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            if (slant != FC_SLANT_ROMAN || weight < FC_WEIGHT_BOOK || weight > FC_WEIGHT_MEDIUM) continue;
            if (colour ? !emoji : !scalable) continue;
            if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch &&
                !font_detail::sansFamily(reinterpret_cast<char const*>(family)))
                continue;
            // The high bits name an instance of a variable font; the face is the low ones.
            found = {reinterpret_cast<char const*>(file), index & 0xFFFF, colour == FcTrue};
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return found;
}

#else

class FontSearch {};
std::shared_ptr<FontSearch> searchFonts() { return nullptr; }
FontFile fontFor(FontSearch&, char32_t) { return {}; }
std::size_t fontSorts(FontSearch const&) { return 0; }

#endif

namespace {

struct Face {
    FontFile file;
    void* data = nullptr;
    std::size_t size = 0;
    FT_Face own = nullptr; // colour bitmaps only, which ImGui's loader cannot scale
    ImFontConfig source;   // handed to ImGui's FreeType loader for outline faces
    bool sourceOpen = false;
    bool bitmaps = false; // colour bitmaps at fixed sizes
};

// What one baked size of the fallback source keeps per face: the FreeType
// size object ImGui's loader made for it, made when the face first draws.
struct BakedSizes {
    ImFontBaked* owner = nullptr;
    float drop = 0.0f; // how far below the baseline the built-in font's letters stand at this size
    std::vector<void*> perFace;
};

} // namespace

// ImGui hands a loader back only the atlas and the source, so the loader
// carries the way to its state.
struct FallbackLoader : ImFontLoader {
    FallbackFonts::State* state = nullptr;
};

struct FallbackFonts::State {
    std::shared_ptr<FontSearch> search;
    FT_Library library = nullptr;
    ImFontLoader const* freetype = nullptr;
    FallbackLoader loader;
    float baseSizePixels = 0.0f;
    float baseXShare = 0.0f;
    float baseEmShare = 0.0f;
    std::vector<std::unique_ptr<Face>> faces;
    std::unordered_map<char32_t, int> chosen; // codepoint -> face, -1 for none
    std::vector<BakedSizes*> live;            // alive, so that closing a face can first free its sizes
    bool attached = false;

    // The built-in font is drawn lower than FreeType's baseline by its
    // source's glyph offset (ImGui keeps that font where it always stood);
    // fallback glyphs move down as far, to stand on the same line.
    static float baseDrop(ImFontBaked const* baked) {
        ImFontConfig const* base = baked->ContainerFont->Sources[0];
        float const drop = base->GlyphOffset.y * (base->SizePixels > 0.0f ? baked->Size / base->SizePixels : 1.0f);
        return base->PixelSnapV ? std::round(drop) : drop;
    }

    void releaseSizes(ImFontAtlas* atlas, ImFontBaked* owner, BakedSizes& sizes) {
        for (std::size_t i = 0; i < sizes.perFace.size(); ++i) {
            if (sizes.perFace[i] == nullptr) continue;
            freetype->FontBakedDestroy(atlas, &faces[i]->source, owner, sizes.perFace[i]);
            IM_FREE(sizes.perFace[i]);
            sizes.perFace[i] = nullptr;
        }
    }

    ~State() {
        for (auto& face : faces) {
            if (face->own != nullptr) FT_Done_Face(face->own);
            munmap(face->data, face->size);
        }
        if (library != nullptr) FT_Done_FreeType(library);
    }

    int open(ImFontAtlas* atlas, FontFile const& file);
    int faceFor(ImFontAtlas* atlas, char32_t c);
    bool has(ImFontAtlas* atlas, Face& face, char32_t c) {
        if (face.bitmaps) return FT_Get_Char_Index(face.own, c) != 0;
        if (!face.sourceOpen) {
            // The atlas closed its sources (a rebuild) and now draws again.
            if (!freetype->FontSrcInit(atlas, &face.source)) return false;
            face.sourceOpen = true;
        }
        return freetype->FontSrcContainsGlyph(atlas, &face.source, static_cast<ImWchar>(c));
    }
    bool colourGlyph(Face& face, ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, char32_t c,
                     ImFontGlyph* out, float* outAdvance, float drop) const;
};

int FallbackFonts::State::open(ImFontAtlas* atlas, FontFile const& file) {
    int const fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    void* data = MAP_FAILED;
    // ImGui takes the size as an int.
    if (fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size < 0x7FFFFFFF)
        data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) return -1;
    auto face = std::make_unique<Face>();
    face->file = file;
    face->data = data;
    face->size = static_cast<std::size_t>(info.st_size);
    float xShare = 0.0f, emShare = 0.0f;
    bool const measured =
        font_detail::sfntShares(static_cast<unsigned char const*>(data), face->size, file.index, xShare, emShare);
    // Colour faces (emoji) are opened here too: when they hold bitmaps at
    // fixed sizes, ImGui's loader cannot scale them and this file does.
    if (file.colour || !measured) {
        if (FT_New_Memory_Face(library, static_cast<FT_Byte const*>(data), static_cast<FT_Long>(face->size), file.index,
                               &face->own) != 0) {
            munmap(data, face->size);
            return -1;
        }
        face->bitmaps = !FT_IS_SCALABLE(face->own);
        xShare = font_detail::xHeightShare(face->own);
        emShare = font_detail::emShare(face->own);
        if (!face->bitmaps) {
            FT_Done_Face(face->own);
            face->own = nullptr;
        }
    }
    if (face->bitmaps) {
        // Only colour bitmap faces are ever chosen without outlines; they are
        // drawn from their first strike, scaled to the text.
        if (face->own->num_fixed_sizes < 1 || FT_Select_Size(face->own, 0) != 0) {
            FT_Done_Face(face->own);
            munmap(data, face->size);
            return -1;
        }
    } else {
        float ratio =
            (xShare > 0.0f && baseXShare > 0.0f) ? baseXShare / xShare : baseEmShare / std::max(emShare, 0.01f);
        ratio = std::clamp(ratio, 0.6f, 1.6f);
        ImFontConfig& source = face->source;
        source.FontData = data;
        source.FontDataSize = static_cast<int>(face->size);
        source.FontDataOwnedByAtlas = false;
        source.FontNo = static_cast<ImU32>(file.index);
        source.MergeMode = true;
        source.SizePixels = baseSizePixels * ratio;
        if (file.colour) source.FontLoaderFlags = ImGuiFreeTypeLoaderFlags_LoadColor;
        std::snprintf(source.Name, sizeof source.Name, "%s", file.path.c_str());
        if (!freetype->FontSrcInit(atlas, &source)) {
            source.FontLoaderData = nullptr;
            munmap(data, face->size);
            return -1;
        }
        face->sourceOpen = true;
    }
    faces.push_back(std::move(face));
    return static_cast<int>(faces.size()) - 1;
}

int FallbackFonts::State::faceFor(ImFontAtlas* atlas, char32_t c) {
    if (auto const known = chosen.find(c); known != chosen.end()) return known->second;
    int pick = -1;
    for (std::size_t i = 0; i < faces.size() && pick < 0; ++i)
        if ((!font_detail::emoji(c) || faces[i]->file.colour) && has(atlas, *faces[i], c)) pick = static_cast<int>(i);
    if (pick < 0 && search != nullptr) {
        FontFile const file = fontFor(*search, c);
        bool const already = std::any_of(faces.begin(), faces.end(), [&](auto const& face) {
            return face->file.path == file.path && face->file.index == file.index;
        });
        // A face already open that fontconfig believes has the character but
        // FreeType finds without it is not opened twice.
        if (!file.path.empty() && !already) {
            int const opened = open(atlas, file);
            if (opened >= 0 && has(atlas, *faces[static_cast<std::size_t>(opened)], c)) pick = opened;
        }
    }
    chosen.emplace(c, pick);
    return pick;
}

bool FallbackFonts::State::colourGlyph(Face& face, ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked,
                                       char32_t c, ImFontGlyph* out, float* outAdvance, float drop) const {
    FT_Face const ft = face.own;
    FT_UInt const index = FT_Get_Char_Index(ft, c);
    if (index == 0 || FT_Load_Glyph(ft, index, FT_LOAD_COLOR) != 0) return false;
    float const density = src->RasterizerDensity * baked->RasterizerDensity;
    float const strike = static_cast<float>(ft->size->metrics.y_ppem);
    if (strike <= 0.0f) return false;
    // The emoji's em becomes the built-in font's em at this size.
    float const scale = baked->Size * baseEmShare * density / strike;
    float const advance = static_cast<float>(ft->glyph->advance.x) / 64.0f * scale / density;
    if (outAdvance != nullptr) {
        *outAdvance = advance;
        return true;
    }
    FT_GlyphSlot const slot = ft->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    FT_Bitmap const& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0) return false;
    int const sw = static_cast<int>(bitmap.width), sh = static_cast<int>(bitmap.rows);
    int const w = std::max(1, static_cast<int>(std::lround(static_cast<float>(sw) * scale)));
    int const h = std::max(1, static_cast<int>(std::lround(static_cast<float>(sh) * scale)));
    // Area average in the font's premultiplied colour, then straight alpha,
    // which is what the atlas holds.
    std::vector<ImU32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        int const y0 = y * sh / h, y1 = std::max(y0 + 1, (y + 1) * sh / h);
        for (int x = 0; x < w; ++x) {
            int const x0 = x * sw / w, x1 = std::max(x0 + 1, (x + 1) * sw / w);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                unsigned char const* row = bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch;
                for (int sx = x0; sx < x1; ++sx)
                    for (int k = 0; k < 4; ++k) sum[k] += row[sx * 4 + k];
            }
            unsigned const n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            unsigned const a = sum[3] / n;
            auto straight = [&](unsigned premultiplied) {
                return a == 0 ? 0u : std::min(255u, (premultiplied / n * 255u + a / 2) / a);
            };
            pixels[static_cast<std::size_t>(y * w + x)] =
                IM_COL32(straight(sum[2]), straight(sum[1]), straight(sum[0]), a);
        }
    }
    ImFontAtlasRectId const pack = ImFontAtlasPackAddRect(atlas, w, h);
    if (pack == ImFontAtlasRectId_Invalid) return false;
    ImTextureRect* rect = ImFontAtlasPackGetRect(atlas, pack);
    float const left = std::round(static_cast<float>(slot->bitmap_left) * scale) / density;
    float const top = std::round(static_cast<float>(slot->bitmap_top) * scale) / density;
    out->Codepoint = static_cast<unsigned>(c) & 0x3FFFFFFu; // a bit field
    out->AdvanceX = advance;
    out->X0 = left;
    out->X1 = left + static_cast<float>(w) / density;
    out->Y0 = std::round(baked->Ascent) - top + drop;
    out->Y1 = out->Y0 + static_cast<float>(h) / density;
    out->Visible = true;
    out->Colored = true;
    out->PackId = pack;
    ImFontAtlasBakedSetFontGlyphBitmap(atlas, baked, src, out, rect,
                                       reinterpret_cast<unsigned char const*>(pixels.data()), ImTextureFormat_RGBA32,
                                       w * 4);
    return true;
}

namespace {

FallbackFonts::State& stateOf(ImFontConfig* src) { return *static_cast<FallbackLoader const*>(src->FontLoader)->state; }

bool containsGlyph(ImFontAtlas* atlas, ImFontConfig* src, ImWchar c) {
    if (font_detail::setupOnly(c)) return false;
    return font_detail::ignorable(c) || stateOf(src).faceFor(atlas, c) >= 0;
}

bool bakedInit(ImFontAtlas*, ImFontConfig* src, ImFontBaked* baked, void* data) {
    auto* sizes = new BakedSizes{baked, FallbackFonts::State::baseDrop(baked), {}};
    stateOf(src).live.push_back(sizes);
    *static_cast<BakedSizes**>(data) = sizes;
    return true;
}

void bakedDestroy(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked*, void* data) {
    auto& state = stateOf(src);
    BakedSizes* sizes = *static_cast<BakedSizes**>(data);
    state.releaseSizes(atlas, sizes->owner, *sizes);
    std::erase(state.live, sizes);
    delete sizes;
}

bool loadGlyph(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void* data, ImWchar c, ImFontGlyph* out,
               float* outAdvance) {
    if (font_detail::setupOnly(c)) return false;
    if (font_detail::ignorable(c)) {
        if (outAdvance != nullptr) {
            *outAdvance = 0.0f;
        } else {
            out->Codepoint = c & 0x3FFFFFFu; // a bit field
            out->AdvanceX = 0.0f;
            out->Visible = false;
        }
        return true;
    }
    auto& state = stateOf(src);
    int const index = state.faceFor(atlas, c);
    if (index < 0) return false;
    Face& face = *state.faces[static_cast<std::size_t>(index)];
    BakedSizes& sizes = **static_cast<BakedSizes**>(data);
    if (face.bitmaps) return state.colourGlyph(face, atlas, src, baked, c, out, outAdvance, sizes.drop);
    if (!face.sourceOpen) return false;
    if (sizes.perFace.size() <= static_cast<std::size_t>(index))
        sizes.perFace.resize(static_cast<std::size_t>(index) + 1);
    void*& size = sizes.perFace[static_cast<std::size_t>(index)];
    if (size == nullptr) {
        size = IM_ALLOC(state.freetype->FontBakedSrcLoaderDataSize);
        state.freetype->FontBakedInit(atlas, &face.source, baked, size);
    }
    if (!state.freetype->FontBakedLoadGlyph(atlas, &face.source, baked, size, c, out, outAdvance)) return false;
    if (out != nullptr) {
        out->Y0 += sizes.drop;
        out->Y1 += sizes.drop;
    }
    return true;
}

void sourceDestroy(ImFontAtlas* atlas, ImFontConfig* src) {
    auto& state = stateOf(src);
    // Closing a face frees its sizes inside FreeType; they must go first.
    for (BakedSizes* sizes : state.live) state.releaseSizes(atlas, sizes->owner, *sizes);
    for (auto& face : state.faces) {
        if (!face->sourceOpen) continue;
        state.freetype->FontSrcDestroy(atlas, &face->source);
        face->sourceOpen = false;
    }
}

} // namespace

FallbackFonts::FallbackFonts(std::shared_ptr<FontSearch> search) : state(std::make_unique<State>()) {
    state->search = std::move(search);
    state->loader.state = state.get();
    state->loader.Name = "duskmere-fallback";
    state->loader.FontSrcDestroy = sourceDestroy;
    state->loader.FontSrcContainsGlyph = containsGlyph;
    state->loader.FontBakedInit = bakedInit;
    state->loader.FontBakedDestroy = bakedDestroy;
    state->loader.FontBakedLoadGlyph = loadGlyph;
    state->loader.FontBakedSrcLoaderDataSize = sizeof(BakedSizes*);
}

FallbackFonts::~FallbackFonts() = default;

bool FallbackFonts::attach(ImFontAtlas& atlas) {
    if (state->search == nullptr || atlas.Fonts.empty() || atlas.FontLoader != ImGuiFreeType::GetFontLoader())
        return false;
    ImFont* font = atlas.Fonts.back();
    if (font->Sources.empty() || font->Sources[0]->FontData == nullptr) return false;
    if (state->library == nullptr && FT_Init_FreeType(&state->library) != 0) return false;
    ImFontConfig const& base = *font->Sources[0];
    if (state->attached) return false; // one atlas only
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(state->library, static_cast<FT_Byte const*>(base.FontData), base.FontDataSize,
                           static_cast<FT_Long>(base.FontNo), &face) != 0)
        return false;
    state->baseXShare = font_detail::xHeightShare(face);
    state->baseEmShare = font_detail::emShare(face);
    FT_Done_Face(face);
    state->baseSizePixels = base.SizePixels;
    state->attached = true;
    state->freetype = atlas.FontLoader;

    ImFontConfig config;
    config.MergeMode = true;
    config.FontLoader = &state->loader;
    config.PixelSnapH = true;
    std::snprintf(config.Name, sizeof config.Name, "fallback faces");
    return atlas.AddFont(&config) != nullptr;
}

std::vector<FontFile> FallbackFonts::opened() const {
    std::vector<FontFile> files;
    for (auto const& face : state->faces) files.push_back(face->file);
    return files;
}

} // namespace launcher
