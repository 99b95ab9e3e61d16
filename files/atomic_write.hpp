#pragma once
// The one way the launcher replaces a file, so that a crash or a power cut
// leaves either the old file or the new one on disk, never a torn one: the
// content goes into a new "<name>.tmp" sibling, which is flushed to the disk
// before the rename publishes it, and the folder after it.
#include "files/regular_file.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace launcher::file_detail {

// What a symbolic link at the path means.
enum class Links {
    // A store the player keeps elsewhere (a synced folder): the file at the
    // end of the links is replaced in its own folder, and the link stays.
    writeThrough,
    // The launcher's own bookkeeping: whatever stands at the path is replaced
    // by the new file, and nothing outside the folder is ever written.
    replace,
};

// Writes the content into the open temporary file; 0, or the errno that
// stopped it.
using Fill = std::function<int(int fd)>;

// Replaces the file through "<name>.tmp" and a rename. A failure throws
// std::system_error with the system's error code and the text "Cannot write
// <name>: <reason>", or "Cannot replace <name>: <reason>" when the rename
// fails; either way the old file is still in place and the temporary one is
// gone. A failed sync of the directory after the rename is not reported: the
// new file is in place by then. Missing folders are made, except on the way
// through a link: a link into a folder that is gone fails as a write.
void writeAtomically(std::filesystem::path const& path, Fill const& fill, Links links = Links::writeThrough);

// writeAtomically with the text as the content, links written through.
void writeText(std::filesystem::path const& path, std::string const& text);

// writeText, but the rename happens only while the file (at the end of its
// links) still has the identity `expected` that the caller's read found;
// false, with nothing replaced and no temporary file left, when it changed.
bool writeTextIfUnchanged(std::filesystem::path const& path, std::string const& text, Identity const& expected);

// Test seam: called with the file's path between a checked write's filling
// of the temporary file and its last look at the file, where a test puts
// another writer's write. Not for use while writes run on another thread.
void setBeforeReplaceHook(std::function<void(std::filesystem::path const&)> hook);

// Loops over short writes; a signal that interrupts the call is no failure.
// 0, or the errno of the failed write.
int writeAll(int fd, char const* data, std::size_t size);

// A write interrupted before its rename (a kill, a power cut) leaves
// "<name>.tmp" behind; the next write of the file replaces it. These two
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

} // namespace launcher::file_detail
