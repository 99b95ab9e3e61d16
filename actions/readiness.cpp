#include "actions/readiness.hpp"

#include "actions/psx_sha256.h"

#include <array>
#include <fstream>
#include <iomanip>
#include <memory>

namespace launcher {

namespace readiness_detail {

std::string fileDigest(std::filesystem::path const& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return {};

    constexpr std::size_t piece = 65536;
    // One buffer for the whole call; pieces this size keep the number of
    // reads small without holding the executable in memory.
    auto const buffer = std::make_unique<char[]>(piece);
    psx_sha256_ctx ctx;
    psx_sha256_init(&ctx);
    while (in.good()) {
        in.read(buffer.get(), static_cast<std::streamsize>(piece));
        psx_sha256_update(&ctx, buffer.get(), static_cast<std::size_t>(in.gcount()));
    }
    // A short last read sets both eof and fail; anything else is a read error.
    if (!in.eof() || in.bad()) return {};

    std::array<unsigned char, PSX_SHA256_DIGEST_SIZE> digest{};
    psx_sha256_final(&ctx, digest.data());
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * digest.size());
    for (unsigned char byte : digest) {
        text += hex[byte >> 4];
        text += hex[byte & 0x0f];
    }
    return text;
}

} // namespace readiness_detail

bool ready(std::filesystem::path const& workspace) {
    std::string marker;
    {
        std::ifstream in(workspace / ".build-ready");
        // One character more than a digest is enough to reject a long word
        // without reading a stray huge file into memory.
        if (!(in >> std::setw(65) >> marker)) return false;
    }
    if (marker.size() != 64) return false;
    for (char c : marker) {
        bool const digit = c >= '0' && c <= '9';
        bool const lower = c >= 'a' && c <= 'f';
        if (!digit && !lower) return false;
    }

    std::string const actual = readiness_detail::fileDigest(workspace / "build-release" / "DuskmereGame");
    return !actual.empty() && actual == marker;
}

} // namespace launcher
