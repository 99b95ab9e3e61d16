#include "actions/workspace_lock.hpp"
#include "ui/translate.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

int openLock(std::filesystem::path const& path, int flags) {
    int fd = -1;
    // O_NOFOLLOW: a link planted there must not make the launcher create or
    // lock a file elsewhere. O_NONBLOCK: a pipe there must not hold the
    // start. The file's content is never read or written.
    do {
        fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return _("a symbolic link");
    if (S_ISDIR(mode)) return _("a directory");
    if (S_ISFIFO(mode)) return _("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return _("a device");
    if (S_ISSOCK(mode)) return _("a socket");
    return _("not a regular file");
}

} // namespace

WorkspaceLock::WorkspaceLock(std::filesystem::path const& workspace) {
    auto const path = workspace / workspaceLockPath;
    std::string const name = workspaceLockPath;
    fd_ = openLock(path, O_RDWR | O_CREAT);
    int const error = fd_ < 0 ? errno : 0;
    // A lock file the launcher may not write (read-only, immutable, another
    // owner's) still takes a lock: flock needs no write access.
    if (fd_ < 0 && (error == EACCES || error == EPERM || error == EROFS)) fd_ = openLock(path, O_RDONLY);
    if (fd_ < 0) {
        int const reopened = errno;
        struct stat info {};
        bool const present = ::lstat(path.c_str(), &info) == 0;
        if (present && !S_ISREG(info.st_mode)) {
            state_ = State::refused;
            problem_ = fillIn(_("%1$s is %2$s"), {name, kindOf(info.st_mode)});
        } else if (!present && (error == EACCES || error == EROFS || error == ENOENT || error == ENOTDIR)) {
            // No lock file, and none can be made (a read-only or unwritable
            // workspace, or none at all): nothing in it can be written by this
            // launcher either, so there is nothing to guard.
            problem_ = fillIn(_("Cannot open %1$s: %2$s"), {name, std::strerror(error)});
        } else {
            state_ = State::refused;
            problem_ = fillIn(_("Cannot open %1$s: %2$s"), {name, std::strerror(reopened)});
        }
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        state_ = State::refused;
        problem_ = fillIn(_("%1$s is %2$s"), {name, kindOf(info.st_mode)});
        ::close(fd_);
        fd_ = -1;
        return;
    }
    int result = 0;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::held;
        return;
    }
    int const lockError = errno;
    ::close(fd_);
    fd_ = -1;
    if (lockError == EWOULDBLOCK) {
        state_ = State::otherHolder;
    } else {
        // Only the kernel's verdict counts: a lock it would not give is no
        // proof that nobody else holds one.
        state_ = State::refused;
        problem_ = fillIn(_("Cannot lock %1$s: %2$s"), {name, std::strerror(lockError)});
    }
}

WorkspaceLock::~WorkspaceLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string WorkspaceLock::notice() const {
    if (state_ == State::refused) return fillIn(translate(workspaceLockRefusedNotice), {problem_});
    if (state_ == State::otherHolder) return workspaceBusyNotice;
    return {};
}

} // namespace launcher
