#pragma once
// The process log: the merged output of every child the launcher runs,
// workspace/launcher-process.log, and one older part beside it.
//
// The workspace is the player's, so the log's path may hold anything. A link
// there would send setup output to a file outside the workspace, and opening
// a named pipe for writing waits for a reader that never comes, which hung
// setup for good; so the log is opened without following links, without
// waiting, and kept only when it is a regular file.
//
// A backend that prints without pause filled gigabytes in seconds, and the log
// grew across runs. It is kept below a cap by copy and truncate: the current
// content goes to launcher-process.log.1 (replacing the older part) and the
// log starts again at zero. The child keeps its descriptor, opened for
// appending, so its next write lands at the new end: nothing is renamed under
// it, no pipe stands between the child and the file, and a writer is never
// held up, neither by the cap nor by a launcher that has gone (the game runs
// on when the launcher ends). What a child writes between the copy and the
// truncation is lost; a log may lose lines, a child may not hang.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace launcher {

inline constexpr char const* processLogName = "launcher-process.log";
inline constexpr char const* olderProcessLogName = "launcher-process.log.1";

namespace process_log {

// When the log reaches this size it is moved to the older part. The log is
// checked whenever it is written to, and cut before the older part is
// flushed to the disk, so a flooding child takes it only a little past.
inline constexpr std::uintmax_t cap = 4u * 1024 * 1024;
// The most of a log that the older part keeps: a log left far over the cap
// (by an earlier launcher) keeps only its newest part.
inline constexpr std::uintmax_t olderKept = 2 * cap;

// A descriptor open for appending to the log, or the message that says why
// there is none ("launcher-process.log is a symbolic link", ...).
struct Opened {
    int fd = -1;
    std::string error;
};

// Opens (creates) workspace/launcher-process.log for appending, close-on-exec,
// never following a link and never blocking; a file with another name (a
// hard link) or on another file system than the workspace is refused. The
// caller closes the descriptor.
Opened open(std::filesystem::path const& workspace);

// Moves the log to the older part when it is at least `limit` bytes. True when
// it did. Failing to write the older part still truncates: a bounded log
// matters more than its old lines.
//
// The older part is flushed to the disk after the log was cut, which can take
// long on a busy disk; a flooding child would take the log far past its cap
// meanwhile. So the waiting loop has it written on a thread of its own
// (Older::inBackground): the loop goes on cutting, and a rotation that comes
// while the last older part is still being written drops its older lines. A
// bounded log matters more than its old lines.
enum class Older { waited, inBackground };
bool rotateIfFull(int fd, std::filesystem::path const& workspace, std::uintmax_t limit = cap,
                  Older older = Older::waited);
// Waits until an older part written in the background is on the disk.
void settle();

// The last line of a failed setup's output that says what went wrong, fit
// for the footer: control characters removed, cut to maxErrorLine bytes with
// "...". A line with "error:" or "fatal:" (in any case) is preferred over a
// later one with only "failed" or "cannot ", which is often a cleanup line
// after the real error. Empty when no line says so.
inline constexpr std::size_t maxErrorLine = 240;
std::string lastErrorLine(std::string_view output);

// The end of what the child wrote to the log from `from` on, at most
// `limit` bytes.
std::string tail(int fd, std::uintmax_t from, std::size_t limit);

} // namespace process_log

} // namespace launcher
