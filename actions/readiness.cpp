#include "actions/readiness.hpp"

#include "actions/psx_sha256.h"
#include "files/regular_file.hpp"

#include <algorithm>
#include <array>
#include <memory>

namespace launcher {

namespace readiness_detail {

std::string fileDigest(std::filesystem::path const& file) {
    // Only a regular file is hashed: a link to /dev/zero would never end and a
    // pipe would never start.
    auto const open = file_detail::openRegular(file);
    if (open.problem != file_detail::Problem::none) return {};

    constexpr std::size_t piece = 65536;
    // One buffer for the whole call; pieces this size keep the number of
    // reads small without holding the executable in memory.
    auto const buffer = std::make_unique<char[]>(piece);
    psx_sha256_ctx ctx;
    psx_sha256_init(&ctx);
    // A file that grows while it is hashed is not the file setup left, and
    // stopping at its size keeps the read bounded whatever is appended.
    std::uintmax_t hashed = 0;
    for (;;) {
        long const got = file_detail::readSome(open.fd, buffer.get(), piece);
        if (got < 0) return {};
        if (got == 0) break;
        hashed += static_cast<std::uintmax_t>(got);
        if (hashed > open.size) return {};
        psx_sha256_update(&ctx, buffer.get(), static_cast<std::size_t>(got));
    }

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

// The first whitespace-separated word of the marker, up to one character more
// than a digest, which is enough to reject a longer word. No more is read
// than the file held when it was opened.
std::string markerWord(std::filesystem::path const& marker) {
    auto const open = file_detail::openRegular(marker);
    if (open.problem != file_detail::Problem::none) return {};
    std::string word;
    char block[4096];
    for (std::uintmax_t left = open.size; left > 0;) {
        long const got = file_detail::readSome(open.fd, block,
                                               static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof block, left)));
        if (got < 0) return {};
        if (got == 0) break;
        left -= static_cast<std::uintmax_t>(got);
        for (long k = 0; k < got; ++k) {
            char const c = block[k];
            bool const space = c == ' ' || (c >= '\t' && c <= '\r');
            if (space && !word.empty()) return word;
            if (!space) word += c;
            if (word.size() > 64) return word;
        }
    }
    return word;
}

} // namespace readiness_detail

bool ready(std::filesystem::path const& workspace) {
    std::string const marker = readiness_detail::markerWord(workspace / ".build-ready");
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
