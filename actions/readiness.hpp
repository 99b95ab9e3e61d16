#pragma once
// Whether the installed game build is present and unchanged: the setup
// backend leaves workspace/.build-ready holding the SHA-256 of
// workspace/build-release/DuskmereGame, and the build counts as ready only
// while the executable still hashes to that digest.
#include <filesystem>
#include <string>

namespace launcher {

// Reads and hashes the whole executable on every call. Any failure (no
// marker, a malformed marker, an unreadable executable) is "not ready".
bool ready(std::filesystem::path const& workspace);

namespace readiness_detail {

// The digest of a whole file as 64 lower-case hexadecimal characters, read in
// 64 KiB pieces with one buffer; empty when the file cannot be read to its end.
std::string fileDigest(std::filesystem::path const& file);

} // namespace readiness_detail

} // namespace launcher
