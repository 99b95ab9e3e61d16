#pragma once
// Digests as the readiness marker writes them, and test messages.
#include "actions/psx_sha256.h"

#include <cstddef>
#include <string>

namespace actions_test {

inline std::string hex(unsigned char const (&digest)[PSX_SHA256_DIGEST_SIZE]) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

inline std::string oneShot(std::string const& message) {
    unsigned char digest[PSX_SHA256_DIGEST_SIZE];
    psx_sha256_compute(message.data(), message.size(), digest);
    return hex(digest);
}

// A byte pattern that does not repeat within a block, so a misplaced byte shows.
inline std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xff);
    return bytes;
}

} // namespace actions_test
