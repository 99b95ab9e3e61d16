#include "fonts.hpp"

#include <imgui.h>

#ifdef DUSKMERE_WITH_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace launcher {

namespace font_detail {

namespace {

std::uint32_t big32(unsigned char const* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool tagIs(unsigned char const* p, char const* tag) { return std::memcmp(p, tag, 4) == 0; }

} // namespace

bool rasterisable(unsigned char const* data, std::size_t size, int index) {
    if (data == nullptr || size < 12 || index < 0) return false;
    std::size_t face = 0;
    if (tagIs(data, "ttcf")) {
        std::uint32_t const faces = big32(data + 8);
        if (static_cast<std::uint32_t>(index) >= faces || 12 + 4 * std::size_t{faces} > size) return false;
        face = big32(data + 12 + 4 * static_cast<std::size_t>(index));
    } else if (index != 0) {
        return false;
    }
    if (face > size - 12) return false;
    unsigned char const* header = data + face;
    std::uint32_t const version = big32(header);
    if (version != 0x00010000 && !tagIs(header, "OTTO") && !tagIs(header, "true")) return false;
    std::size_t const tables = (std::size_t{header[4]} << 8) | header[5];
    if (tables > (size - face - 12) / 16) return false;
    bool cmap = false, head = false, hhea = false, hmtx = false, glyf = false, loca = false, cff = false;
    for (std::size_t i = 0; i < tables; ++i) {
        unsigned char const* record = header + 12 + 16 * i;
        std::uint64_t const end = std::uint64_t{big32(record + 8)} + big32(record + 12);
        if (end > size) return false;
        cmap |= tagIs(record, "cmap");
        head |= tagIs(record, "head");
        hhea |= tagIs(record, "hhea");
        hmtx |= tagIs(record, "hmtx");
        glyf |= tagIs(record, "glyf");
        loca |= tagIs(record, "loca");
        cff |= tagIs(record, "CFF ");
    }
    return cmap && head && hhea && hmtx && ((glyf && loca) || cff);
}

} // namespace font_detail

std::vector<FontFile> fallbackFonts() {
    std::vector<FontFile> files;
#ifdef DUSKMERE_WITH_FONTCONFIG
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return files;
    FcPattern* pattern = FcNameParse(reinterpret_cast<FcChar8 const*>("sans-serif"));
    if (pattern != nullptr) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Trimmed: a font that adds no character to those before it is left out.
        if (FcFontSet* set = FcFontSort(config, pattern, FcTrue, nullptr, &result)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcPattern* font = set->fonts[i];
                FcChar8* file = nullptr;
                FcBool scalable = FcFalse;
                FcBool colour = FcFalse;
                int index = 0;
                if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
                if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
                if (FcPatternGetBool(font, FC_COLOR, 0, &colour) == FcResultMatch && colour) continue;
                FcPatternGetInteger(font, FC_INDEX, 0, &index);
                // The high bits name an instance of a variable font; the face is the low ones.
                files.push_back({reinterpret_cast<char const*>(file), index & 0xFFFF});
            }
            FcFontSetDestroy(set);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
#endif
    return files;
}

FallbackFonts::~FallbackFonts() {
    for (Mapping const& m : mappings) munmap(m.data, m.size);
}

int FallbackFonts::merge(ImFontAtlas& atlas, std::vector<FontFile> const& files) {
    int merged = 0;
    for (FontFile const& file : files) {
        int const fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        void* data = MAP_FAILED;
        // ImGui takes the size as an int.
        if (fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size < 0x7FFFFFFF)
            data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (data == MAP_FAILED) continue;
        std::size_t const size = static_cast<std::size_t>(info.st_size);
        if (!font_detail::rasterisable(static_cast<unsigned char const*>(data), size, file.index)) {
            munmap(data, size);
            continue;
        }
        ImFontConfig config;
        config.MergeMode = true;
        config.FontDataOwnedByAtlas = false; // mapped here, unmapped by the destructor
        config.FontNo = static_cast<ImU32>(file.index);
        std::snprintf(config.Name, sizeof config.Name, "%s", file.path.c_str());
        // ImGui only reads the data; the parameter is not const for fonts it owns.
        if (atlas.AddFontFromMemoryTTF(data, static_cast<int>(size), 0.0f, &config) == nullptr) {
            munmap(data, size);
            continue;
        }
        mappings.push_back({data, size});
        ++merged;
    }
    return merged;
}

} // namespace launcher
