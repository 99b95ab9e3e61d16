#include "actions/workspace_lock.hpp"
#include "ui/translate.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace launcher {

WorkspaceLock::WorkspaceLock(std::filesystem::path const& workspace) {
    auto const path = workspace / workspaceLockPath;
    // O_NOFOLLOW: a link planted there must not make the launcher create or
    // lock a file elsewhere. The file's content is never read or written.
    do {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        problem_ = fillIn(_("Cannot open %1$s: %2$s"), {workspaceLockPath, std::strerror(errno)});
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
    int const error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) {
        state_ = State::otherHolder;
    } else {
        problem_ = fillIn(_("Cannot lock %1$s: %2$s"), {workspaceLockPath, std::strerror(error)});
    }
}

WorkspaceLock::~WorkspaceLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace launcher
