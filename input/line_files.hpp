#pragma once
// Whole-file reading as lines and atomic replacement. Every text store of the
// launcher goes through these functions, so a crash or a power cut leaves
// either the old file or the new one on disk.
#include "files/atomic_write.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace launcher::binding_detail {

// The launcher writes these files a few kilobytes long; anything larger is
// not one of them.
inline constexpr std::size_t maxLineFile = 1024 * 1024;

// Lines without their '\n'; a '\r' before it stays. A missing file is empty.
// Throws std::runtime_error("Cannot read <name>: <why>") when the path holds
// something that is not a regular file, a file larger than maxLineFile, or a
// file the system will not read.
std::vector<std::string> lines(std::filesystem::path const& path);

// Each line followed by one '\n', then writeText.
void writeLines(std::filesystem::path const& path, std::vector<std::string> const& lines);

// The atomic write and the tidying of an interrupted one live on the files
// floor; the stores name them here, beside the reading of lines.
using file_detail::removeInterruptedWrite;
using file_detail::removeTemporary;
using file_detail::writeText;

// A three-way merge of two arrays of slots: each slot the player changed
// from `base` in this launcher takes `mine`, every other one keeps what
// `result` (the file as it is now) holds.
template <typename Slots>
void keepChanged(Slots& result, Slots const& base, Slots const& mine) {
    for (std::size_t slot = 0; slot < result.size(); ++slot)
        if (!(mine[slot] == base[slot])) result[slot] = mine[slot];
}

} // namespace launcher::binding_detail
