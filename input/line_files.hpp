#pragma once
// Whole-file reading as lines and atomic replacement. Every text store of the
// launcher except the settings file goes through these three functions, so a
// crash or a power cut leaves either the old file or the new one on disk.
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

// Replaces the file through "<name>.tmp" and a rename. The temporary file is
// flushed to the disk before the rename, and the directory after it, so the
// rename never publishes a file whose data is still only in the page cache.
// A failure throws std::system_error with the system's error code and the
// text "Cannot write <name>: <reason>", or "Cannot replace <name>: <reason>"
// when the rename fails; either way the old file is still in place and the
// temporary one is gone. A failed sync of the directory after the rename is
// not reported: the new file is in place by then.
// A path that is a symbolic link is written through: the file at the end of
// the links is replaced the same way in its own folder and the link stays.
void writeText(std::filesystem::path const& path, std::string const& text);

// A write interrupted before its rename (a kill, a power cut) leaves
// "<name>.tmp" behind; the next writeText of the file replaces it. These two
// remove it otherwise, and only when it is a regular file (never a link or a
// folder someone put there); failures are ignored, a file left over harms
// nothing.
// removeTemporary: for a save that removes the file instead of writing it.
void removeTemporary(std::filesystem::path const& path);
// removeInterruptedWrite: at start-up, once the caller has loaded the file
// whole; only while the file is a regular file that is not empty, so that the
// temporary file of a first save, which never reached its name, is kept: it
// is the only copy of that save.
void removeInterruptedWrite(std::filesystem::path const& path);

// A three-way merge of two arrays of slots: each slot the player changed
// from `base` in this launcher takes `mine`, every other one keeps what
// `result` (the file as it is now) holds.
template <typename Slots>
void keepChanged(Slots& result, Slots const& base, Slots const& mine) {
    for (std::size_t slot = 0; slot < result.size(); ++slot)
        if (!(mine[slot] == base[slot])) result[slot] = mine[slot];
}

} // namespace launcher::binding_detail
