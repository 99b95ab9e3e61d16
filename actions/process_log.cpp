#include "actions/process_log.hpp"

#include "files/atomic_write.hpp"
#include "files/descriptor.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher::process_log {

namespace {

std::string errorText(int error) { return std::generic_category().message(error); }

// What stands at the path instead of a regular file, for the message.
std::string kindAt(std::filesystem::path const& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "not a regular file";
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    if (S_ISFIFO(info.st_mode)) return "a named pipe";
    if (S_ISDIR(info.st_mode)) return "a directory";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "not a regular file";
}

std::string refused(std::filesystem::path const& path) {
    return "Cannot open " + path.filename().string() + ": it is " + kindAt(path) +
           "; the launcher writes its process log only to a regular file";
}

// Opening for writing without O_NONBLOCK would wait for a pipe's reader.
int openRegularForWriting(std::filesystem::path const& path, int flags, std::string& error) {
    int const fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        int const cause = errno;
        // ELOOP: a link; ENXIO: a pipe without a reader; EISDIR, and the
        // rest the system says in its own words.
        struct stat info {};
        bool const regular = ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        error = regular || cause == ENOENT || cause == EACCES
                    ? "Cannot open " + path.filename().string() + ": " + errorText(cause)
                    : refused(path);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = refused(path);
        return -1;
    }
    // Regular files never block; the flag only matters to what the child
    // inherits, which should be an ordinary descriptor.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The log's newest `length` bytes from `from` into the older part, replaced
// atomically; a link at its name is replaced, never followed.
bool writeOlder(int fd, off_t from, off_t length, std::filesystem::path const& workspace) {
    auto const copy = [&](int out) {
        off_t offset = from;
        off_t const end = from + length;
        char buffer[64 * 1024];
        while (offset < end) {
            auto const want = static_cast<size_t>(std::min<off_t>(end - offset, static_cast<off_t>(sizeof buffer)));
            ssize_t const got = ::pread(fd, buffer, want, offset);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break; // truncated meanwhile: what was read is kept
            if (int const error = file_detail::writeAll(out, buffer, static_cast<size_t>(got)); error != 0)
                return error;
            offset += got;
        }
        return 0;
    };
    try {
        file_detail::writeAtomically(workspace / olderProcessLogName, copy, file_detail::Links::replace);
        return true;
    } catch (std::system_error const&) {
        return false;
    }
}

off_t sizeOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_size : 0;
}

bool writeAt(int fd, char const* bytes, size_t length, off_t offset) {
    for (size_t done = 0; done < length;) {
        ssize_t const put = ::pwrite(fd, bytes + done, length - done, offset + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

} // namespace

Opened open(std::filesystem::path const& workspace) {
    Opened opened;
    // Read as well as appended to: the rotation copies from the same descriptor.
    opened.fd = openRegularForWriting(workspace / processLogName, O_RDWR | O_CREAT | O_APPEND, opened.error);
    return opened;
}

bool rotateIfFull(int fd, std::filesystem::path const& workspace, std::uintmax_t limit) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) < limit) return false;
    off_t const size = info.st_size;
    off_t const kept = std::min<off_t>(size, static_cast<off_t>(olderKept));
    writeOlder(fd, size - kept, kept, workspace);
    // The child goes on appending while the older part is copied and
    // flushed. What it wrote since is moved to the front, through a
    // descriptor of our own without O_APPEND, and the file is cut after it:
    // the child's later writes land behind that part, in order. Only a write
    // between the last size check and the cut can be lost (a backend's last
    // stage line was lost, or put before older lines, when the log was
    // emptied first and the newest part appended again). pwrite on the
    // child's O_APPEND descriptor would append; without /proc the newest
    // part is dropped with the rest.
    file_detail::Descriptor const own(::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDWR | O_CLOEXEC));
    off_t read = own.get() >= 0 ? size : sizeOf(fd);
    off_t written = 0;
    char buffer[64 * 1024];
    // A child that wrote more than the cap meanwhile keeps only its newest
    // cap's worth: the move starts again from there. The move is bounded in
    // time, so that a child flooding faster than it cannot hold the launcher
    // (and a cancel) here; what it floods past that is cut.
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        off_t const now = sizeOf(fd);
        if (now <= read) break;
        if (now - read > static_cast<off_t>(limit)) {
            read = now - static_cast<off_t>(limit);
            written = 0;
        }
        auto const want = static_cast<size_t>(std::min<off_t>(now - read, static_cast<off_t>(sizeof buffer)));
        ssize_t const got = ::pread(fd, buffer, want, read);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (!writeAt(own.get(), buffer, static_cast<size_t>(got), written)) break;
        read += got;
        written += got;
    }
    while (::ftruncate(fd, written) != 0 && errno == EINTR) {}
    return true;
}

namespace {

bool saysFailure(std::string_view line) {
    std::string lower(line);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // "error:" and not "error": a line about standard error is no failure.
    for (char const* word : {"error:", "fatal:", "failed", "cannot "})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

} // namespace

std::string lastErrorLine(std::string_view output) {
    while (!output.empty()) {
        std::size_t const end = output.find_last_not_of("\r\n");
        if (end == std::string_view::npos) break;
        std::size_t const start = output.rfind('\n', end);
        std::size_t const from = start == std::string_view::npos ? 0 : start + 1;
        std::string_view const line = output.substr(from, end + 1 - from);
        output = output.substr(0, from);
        if (!saysFailure(line)) continue;
        std::string clean;
        for (char const c : line) {
            auto const byte = static_cast<unsigned char>(c);
            if (byte == '\t')
                clean += ' ';
            else if (byte >= 0x20 && byte != 0x7f)
                clean += c;
        }
        std::size_t const first = clean.find_first_not_of(' ');
        clean.erase(0, first == std::string::npos ? clean.size() : first);
        while (!clean.empty() && clean.back() == ' ') clean.pop_back();
        if (clean.empty()) continue;
        if (clean.size() > maxErrorLine) {
            std::size_t cut = maxErrorLine - 3;
            // Not inside a UTF-8 sequence.
            while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xc0) == 0x80) --cut;
            clean.resize(cut);
            clean += "...";
        }
        return clean;
    }
    return {};
}

std::string tail(int fd, std::uintmax_t from, std::size_t limit) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uintmax_t>(info.st_size) <= from) return {};
    auto const size = static_cast<std::uintmax_t>(info.st_size);
    std::uintmax_t const start = size - from > limit ? size - limit : from;
    std::string bytes(static_cast<std::size_t>(size - start), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t const got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace launcher::process_log
