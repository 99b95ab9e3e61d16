#pragma once
// Whether the installed game build is present and unchanged: the setup
// backend leaves workspace/.build-ready holding the SHA-256 of
// workspace/build-release/DuskmereGame, and the build counts as ready only
// while the executable still hashes to that digest.
#include <filesystem>
#include <string>

namespace launcher {

// Reads and hashes the whole executable on every call. Any failure (no
// marker, a malformed marker, an unreadable executable, anything but a
// regular file in the place of either) is "not ready".
bool ready(std::filesystem::path const& workspace);

namespace readiness_detail {

// The digest of a whole file as 64 lower-case hexadecimal characters, read in
// 64 KiB pieces with one buffer; empty when the path holds no regular file,
// or when the file cannot be read to its end or grows while it is read.
std::string fileDigest(std::filesystem::path const& file);

// The first whitespace-separated word of the marker file, at most 65
// characters; empty when the path holds no regular file or it cannot be read.
std::string markerWord(std::filesystem::path const& marker);

} // namespace readiness_detail

} // namespace launcher
