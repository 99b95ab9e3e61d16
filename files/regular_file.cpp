/*
 * Opens and reads files whose path may lead to anything, and words the failures. A read goes from
 * openRegular, which yields an owned descriptor or a Problem, through fstat for the identity, to a
 * loop over readSome that stops just past the caller's limit. Failed system calls travel as values
 * in OpenFile and Contents; reason and cannotRead turn them into text afterwards. currentIdentity
 * takes the same snapshot by path, so a later look can be compared with the one from the read.
 */
#include "files/regular_file.hpp"
#include "ui/translate.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace launcher::file_detail {

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
OpenFile::OpenFile(OpenFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)), problem(other.problem), error(other.error), size(other.size) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    // Without this check a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = std::exchange(other.fd, -1);
        problem = other.problem;
        error = other.error;
        size = other.size;
    }
    return *this;
}

OpenFile::~OpenFile() {
    if (fd >= 0) ::close(fd);
}

namespace {

OpenFile refused(Problem problem, int error = 0) {
    OpenFile file;
    file.problem = problem;
    file.error = error;
    return file;
}

// ENOTDIR counts as missing too: below a plain file there can be nothing at the path. The error is
// kept either way, because reason takes its text from it.
OpenFile systemError(int error) {
    return refused(error == ENOENT || error == ENOTDIR ? Problem::missing : Problem::failed, error);
}

} // namespace

OpenFile openRegular(std::filesystem::path const& path, OnLink links) {
    // A look at the path first, so that a device is never opened at all:
    // opening some of them has effects of its own (a watchdog starts counting,
    // a tape rewinds). The descriptor's own type below is what decides.
    struct stat info {};
    bool const follow = links == OnLink::follow;
    if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return systemError(errno);
    if (!S_ISREG(info.st_mode)) return refused(Problem::notRegular);

    int fd = -1;
    do {
        // O_NONBLOCK matters when a pipe took the file's place after the look above. O_NOCTTY
        // keeps a terminal from becoming the controlling one, and O_NOFOLLOW turns a link in the
        // last component into ELOOP.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    // A link put in the file's place since the look above.
    if (fd < 0 && errno == ELOOP && !follow) return refused(Problem::notRegular);
    if (fd < 0) return systemError(errno);
    OpenFile file;
    // From here the returns below close the descriptor through the destructor. Their errno
    // argument is read before that close could change it.
    file.fd = fd;
    if (::fstat(fd, &info) != 0) return systemError(errno);
    if (!S_ISREG(info.st_mode)) return refused(Problem::notRegular);
    file.size = static_cast<std::uintmax_t>(info.st_size);
    return file;
}

// A count below `size` means the end of the file, which readRegular relies on to know when to
// stop. After -1 the bytes already read are not counted, although the file position has moved past
// them.
long readSome(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t const got = ::read(fd, buffer + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long>(done);
}

namespace {

Identity identityOf(struct stat const& info) {
    Identity identity;
    identity.exists = true;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    // The change time is set by the system at every write, whereas a program can set the
    // modification time back to an older value.
    identity.changeSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    identity.changeNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return identity;
}

} // namespace

Identity currentIdentity(std::filesystem::path const& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return identityOf(info);
    // For ENOENT this stays equal to the identity readRegular gives when nothing was there, so a
    // file still absent compares as unchanged.
    Identity none;
    // Unknown is not "missing": a changeSeconds no file has keeps it unequal.
    if (errno != ENOENT) none.changeSeconds = -1;
    return none;
}

Contents readRegular(std::filesystem::path const& path, std::size_t limit, OnLink links) {
    Contents contents;
    OpenFile file = openRegular(path, links);
    if (file.problem != Problem::none) {
        contents.problem = file.problem;
        contents.error = file.error;
        // A missing file's identity is that nothing is there.
        if (file.problem != Problem::missing) contents.identity.changeSeconds = -1;
        return contents;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        contents = Contents{Problem::failed, errno, {}, {}};
        return contents;
    }
    contents.identity = identityOf(info);
    // Refused before the buffer is allocated. With a limit of 100, a size of 100 goes on and 101
    // ends here.
    if (file.size > limit) {
        contents.problem = Problem::tooLarge;
        return contents;
    }
    // One byte more than the limit tells a file that grew since fstat from one
    // that ends at the limit; files of /proc report no size at all.
    contents.bytes.resize(static_cast<std::size_t>(file.size) + 1);
    std::size_t used = 0;
    for (;;) {
        // Only a full buffer grows. At this point used is at most the limit, so limit + 1 always
        // leaves room for another byte; a full buffer of 11 bytes becomes 4118 if the limit
        // allows.
        if (used == contents.bytes.size()) contents.bytes.resize(std::min(limit + 1, 2 * used + 4096));
        long const got = readSome(file.fd, contents.bytes.data() + used, contents.bytes.size() - used);
        if (got < 0) {
            contents = Contents{Problem::failed, errno, {}, {}};
            return contents;
        }
        used += static_cast<std::size_t>(got);
        // The buffer never holds more than limit + 1 bytes, so this is true exactly when the extra
        // byte was filled.
        if (used > limit) {
            contents = Contents{Problem::tooLarge, 0, {}, {}};
            return contents;
        }
        if (used < contents.bytes.size()) break;
    }
    contents.bytes.resize(used);
    return contents;
}

namespace {

// Takes the largest unit that divides evenly, so the figure is never rounded: 1048576 gives 1 MiB,
// 2048 gives 2 KiB, 1536 stays in bytes.
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kib = 1024;
    constexpr std::size_t mib = 1024 * kib;
    if (bytes >= mib && bytes % mib == 0) return fillIn(_("%1$s MiB"), {std::to_string(bytes / mib)});
    if (bytes >= kib && bytes % kib == 0) return fillIn(_("%1$s KiB"), {std::to_string(bytes / kib)});
    return fillIn(translatePlural("%1$s byte", "%1$s bytes", bytes), {std::to_string(bytes)});
}

} // namespace

std::string reason(Problem problem, int error, std::size_t limit) {
    switch (problem) {
    case Problem::none:
        return {};
    case Problem::notRegular:
        return _("it is not a regular file");
    case Problem::tooLarge:
        return fillIn(_("it is larger than %1$s"), {sizeText(limit)});
    case Problem::missing:
    case Problem::failed:
        break;
    }
    return std::generic_category().message(error);
}

// The limit must be the one given to readRegular, since Contents does not carry it.
std::string cannotRead(std::string const& shown, Contents const& contents, std::size_t limit) {
    return fillIn(_("Cannot read %1$s: %2$s"), {shown, reason(contents.problem, contents.error, limit)});
}

} // namespace launcher::file_detail
