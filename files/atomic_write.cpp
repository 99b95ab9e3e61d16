#include "files/atomic_write.hpp"
#include "ui/translate.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace launcher::file_detail {

namespace {

// Plain system calls rather than a stream: a stream reports every failure as
// the same "iostream error", and a player whose disk is full needs to be told
// so. The text is "<what> <file name>: <system's reason>".
[[noreturn]] void fail(char const* what, std::filesystem::path const& path, int error) {
    throw std::system_error(error, std::generic_category(), fillIn(_(what), {path.filename().string()}));
}

bool isDirectory(std::filesystem::path const& dir) {
    struct stat info {};
    return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p. A directory that is there already is not touched, as
// std::filesystem::create_directories does; the error is the one of the
// deepest directory that could not be made.
int makeDirectories(std::filesystem::path const& dir) {
    if (isDirectory(dir)) return 0;
    if (::mkdir(dir.c_str(), 0777) == 0) return 0;
    int error = errno;
    if (error == ENOENT && dir.has_relative_path() && dir.parent_path() != dir) {
        if (int const parent = makeDirectories(dir.parent_path()); parent != 0) return parent;
        if (::mkdir(dir.c_str(), 0777) == 0) return 0;
        error = errno;
    }
    if (error == EEXIST) return isDirectory(dir) ? 0 : ENOTDIR;
    return error;
}

// Best effort: some file systems refuse fsync on a directory, and the file
// itself is already safe by then.
void syncDirectory(std::filesystem::path const& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Where a write of the path lands: the path itself, or, when it is a symbolic
// link (settings kept in a synced folder), the file the chain of links ends
// at. 0, or the error that keeps the chain from ending (ELOOP for a cycle).
int linkTarget(std::filesystem::path const& path, std::filesystem::path& target) {
    target = path;
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        std::string buffer(4096, '\0');
        ssize_t const length = ::readlink(target.c_str(), buffer.data(), buffer.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) == buffer.size()) return ENAMETOOLONG;
        buffer.resize(static_cast<std::size_t>(length));
        std::filesystem::path const next(buffer);
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return ELOOP;
}

} // namespace

int writeAll(int fd, char const* data, std::size_t size) {
    while (size > 0) {
        ssize_t const written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

namespace {

std::function<void(std::filesystem::path const&)> beforeReplaceHook;

// The atomic write itself. With `expected`, the file is replaced only while
// it still is what the caller read: false, with the temporary file gone and
// the file untouched, when another writer got there first.
bool replace(std::filesystem::path const& given, Fill const& fill, Links links, Identity const* expected) {
    // A link is written through: the file it points to is replaced in its own
    // folder, and the link stays. Renaming over the link instead would turn it
    // into a plain file and silently cut the player's store off from where
    // they keep it.
    std::filesystem::path path = given;
    if (links == Links::writeThrough) {
        if (int const error = linkTarget(given, path); error != 0) fail(N_("Cannot write %1$s"), given, error);
    }
    bool const throughLink = path != given;
    auto const parent = path.parent_path();
    if (!parent.empty() && !throughLink) {
        if (int const error = makeDirectories(parent); error != 0) fail(N_("Cannot write %1$s"), path, error);
    }
    auto tmp = path;
    tmp += ".tmp";
    // Every step up to the rename leaves the old file alone; on a failure the
    // temporary file goes, whatever its state, and so does any stale one.
    auto abandon = [&](char const* what, int error) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        fail(what, given, error);
    };
    // Whatever an interrupted save left under the temporary name goes first,
    // by its name: truncating through it would write into any file that the
    // name is a link to. The write then goes into a new file of its own.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) fail(N_("Cannot write %1$s"), given, errno);
    int const fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) abandon(N_("Cannot write %1$s"), errno);
    int error = fill(fd);
    // The data must be on the disk before the rename publishes the file, or a
    // power cut could leave an empty file under the old name.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error != 0) {
        ::close(fd);
        abandon(N_("Cannot write %1$s"), error);
    }
    // Linux releases the descriptor even when close reports an error, so it
    // is never closed twice; a late write error (NFS) shows up here.
    if (::close(fd) != 0) abandon(N_("Cannot write %1$s"), errno);
    if (expected != nullptr) {
        if (beforeReplaceHook) beforeReplaceHook(path);
        // As late as it can be: the window left between this look and the
        // rename is a few system calls wide.
        if (currentIdentity(path) != *expected) {
            std::error_code ignored;
            std::filesystem::remove(tmp, ignored);
            return false;
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) abandon(N_("Cannot replace %1$s"), errno);
    syncDirectory(parent);
    return true;
}

} // namespace

void writeAtomically(std::filesystem::path const& path, Fill const& fill, Links links) {
    (void)replace(path, fill, links, nullptr);
}

void writeText(std::filesystem::path const& path, std::string const& text) {
    writeAtomically(path, [&](int fd) { return writeAll(fd, text.data(), text.size()); });
}

bool writeTextIfUnchanged(std::filesystem::path const& path, std::string const& text, Identity const& expected) {
    return replace(
        path, [&](int fd) { return writeAll(fd, text.data(), text.size()); }, Links::writeThrough, &expected);
}

void setBeforeReplaceHook(std::function<void(std::filesystem::path const&)> hook) {
    beforeReplaceHook = std::move(hook);
}

namespace {

bool isRegular(std::filesystem::path const& path, bool nonEmpty) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (!nonEmpty || info.st_size > 0);
}

} // namespace

void removeTemporary(std::filesystem::path const& path) {
    auto tmp = path;
    tmp += ".tmp";
    if (isRegular(tmp, false)) (void)::unlink(tmp.c_str());
}

void removeInterruptedWrite(std::filesystem::path const& path) {
    if (isRegular(path, true)) removeTemporary(path);
}

} // namespace launcher::file_detail
