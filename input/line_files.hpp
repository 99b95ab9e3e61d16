#pragma once
// Whole-file reading as lines and atomic replacement. Every text store of the
// launcher goes through these functions, so a crash or a power cut leaves
// either the old file or the new one on disk.
#include "files/atomic_write.hpp"
#include "files/regular_file.hpp"
#include "input/conflicts.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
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
using file_detail::setBeforeReplaceHook;
using file_detail::writeText;
using file_detail::writeTextIfUnchanged;

// How often a save reads, merges and writes again when another writer keeps
// changing the file under it, before it gives up and says so.
inline constexpr int saveTries = 5;

// A save that never loses a concurrent write: reads the file once (at most
// maxLineFile), hands what it read to `merge`, which returns the text to
// write, and replaces the file only if nothing changed it since that read;
// otherwise it reads and merges again. After saveTries changed reads it
// throws std::runtime_error "Cannot save <name>: another program kept
// changing it ...". `merge` sees a missing file as Problem::missing with no
// bytes, and reports any other problem itself. Returns the text written.
std::string replaceUnchanged(std::filesystem::path const& path,
                             std::function<std::string(file_detail::Contents const&)> const& merge);

// The same over lines: `merge` gets the file's lines and returns the lines
// to write; a file that cannot be read fails as lines() does. Returns the
// lines written.
std::vector<std::string>
replaceUnchangedLines(std::filesystem::path const& path,
                      std::function<std::vector<std::string>(std::vector<std::string> const&)> const& merge);

std::vector<std::string> splitLines(std::string_view text);
std::string joinLines(std::vector<std::string> const& lines);

// A three-way merge of two arrays of slots: each slot the player changed
// from `base` in this launcher takes `mine`, every other one keeps what
// `result` (the file as it is now) holds. Given `conflicts`, a slot that the
// file changed too, to something else, is listed there with label(slot) and
// both values as shown(value) gives them.
template <typename Slots, typename Label, typename Shown>
void keepChanged(Slots& result, Slots const& base, Slots const& mine, Conflicts* conflicts, Label const& label,
                 Shown const& shown) {
    for (std::size_t slot = 0; slot < result.size(); ++slot) {
        if (mine[slot] == base[slot]) continue;
        if (conflicts != nullptr && !(result[slot] == base[slot]) && !(result[slot] == mine[slot]))
            conflicts->push_back({label(slot), shown(mine[slot]), shown(result[slot])});
        result[slot] = mine[slot];
    }
}

template <typename Slots>
void keepChanged(Slots& result, Slots const& base, Slots const& mine) {
    keepChanged(
        result, base, mine, nullptr, [](std::size_t) { return std::string(); },
        [](auto const&) { return std::string(); });
}

} // namespace launcher::binding_detail
