#pragma once
// Reading a file the player may have replaced by anything. Every reader of the
// launcher opens its file here, because the workspace is the player's: a named
// pipe in a file's place would block the open or the first read for good, a
// link to /dev/zero would never end, and a sparse file of a few gigabytes
// would be read into memory whole. Only a regular file is read, and never more
// than its reader's limit.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace launcher::file_detail {

enum class Problem {
    none,
    missing,    // nothing at the path, or a parent is not a directory
    notRegular, // a directory, a pipe, a device, a socket
    tooLarge,   // more bytes than the reader's limit
    failed,     // the system refused; `error` says why
};

// A descriptor open for reading on a regular file, or the problem that kept
// it from being one. Closed when it goes.
class OpenFile {
public:
    OpenFile() = default;
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(OpenFile const&) = delete;
    OpenFile& operator=(OpenFile const&) = delete;
    ~OpenFile();

    int fd = -1;
    Problem problem = Problem::none;
    int error = 0;           // errno, when the problem is missing or failed
    std::uintmax_t size = 0; // as the open file reported it
};

// Whether a symbolic link at the path itself is followed. The launcher's own
// bookkeeping files are never links; one found there was put by someone else
// and counts as not a regular file.
enum class OnLink { follow, refuse };

// Never blocks: the open does not wait for a pipe's writer, and the type is
// checked on the open descriptor, so a file swapped after the check is not
// read either.
OpenFile openRegular(std::filesystem::path const& path, OnLink links = OnLink::follow);

// Reads up to `size` bytes, looping over short reads; the count read, or -1
// with errno set.
long readSome(int fd, char* buffer, std::size_t size);

// Which file a path led to and in what state, as far as a later look can
// tell: another writer's rename brings a new inode, a write in place a new
// size or change time. A save compares the identity at its read with the one
// just before its rename, so a write landing in between is never lost.
struct Identity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t changeSeconds = 0;
    std::int64_t changeNanoseconds = 0;
    bool operator==(Identity const&) const = default;
};

// What the path (links followed) holds now; exists is false when nothing is
// there. Any other failure to look counts as a change: the result then
// matches no identity taken at a read.
Identity currentIdentity(std::filesystem::path const& path);

struct Contents {
    Problem problem = Problem::none;
    int error = 0;
    std::string bytes;
    Identity identity; // of the file read, taken before its first byte
};

// The whole file when it is a regular file of at most `limit` bytes. A file
// that grows past the limit while it is read counts as too large.
Contents readRegular(std::filesystem::path const& path, std::size_t limit, OnLink links = OnLink::follow);

// Why the read failed, to follow "Cannot read <name>: ": the system's text,
// "it is not a regular file" or "it is larger than 1 MiB".
std::string reason(Problem problem, int error, std::size_t limit);

// "Cannot read <shown>: <reason>".
std::string cannotRead(std::string const& shown, Contents const& contents, std::size_t limit);

} // namespace launcher::file_detail
