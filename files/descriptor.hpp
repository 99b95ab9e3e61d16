#pragma once
// One owner for a file descriptor: closed exactly once, when the owner goes,
// whatever path leaves the scope. Move-only, so a descriptor never has two
// owners that would both close it (the second close could hit a descriptor
// another thread opened meanwhile under the same number).
#include <utility>

#include <unistd.h>

namespace launcher::file_detail {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    Descriptor(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor const&) = delete;
    ~Descriptor() { reset(); }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // The descriptor, now the caller's to close.
    int release() noexcept { return std::exchange(fd_, -1); }
    // Linux releases the number even when close reports an error, so it is
    // never retried.
    void reset(int fd = -1) noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

} // namespace launcher::file_detail
