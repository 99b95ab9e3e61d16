#include "actions/process_log.hpp"
#include "ui/translate.hpp"

#include "files/atomic_write.hpp"
#include "files/descriptor.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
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
    if (::lstat(path.c_str(), &info) != 0) return _("not a regular file");
    if (S_ISLNK(info.st_mode)) return _("a symbolic link");
    if (S_ISFIFO(info.st_mode)) return _("a named pipe");
    if (S_ISDIR(info.st_mode)) return _("a directory");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return _("a device");
    if (S_ISSOCK(info.st_mode)) return _("a socket");
    return _("not a regular file");
}

std::string refused(std::filesystem::path const& path) {
    return fillIn(_("Cannot open %1$s: it is %2$s; the launcher writes its process log only to a regular file"),
                  {path.filename().string(), kindAt(path)});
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
                    ? fillIn(_("Cannot open %1$s: %2$s"), {path.filename().string(), errorText(cause)})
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

// The older part, replaced atomically; a link at its name is replaced,
// never followed.
bool writeOlder(std::string const& bytes, std::filesystem::path const& workspace) {
    try {
        file_detail::writeAtomically(
            workspace / olderProcessLogName,
            [&](int out) { return file_detail::writeAll(out, bytes.data(), bytes.size()); },
            file_detail::Links::replace);
        return true;
    } catch (std::system_error const&) {
        return false;
    }
}

// Up to `length` bytes of the log from `from`, or what there is of them
// (the log may have been cut meanwhile).
std::string readPart(int fd, off_t from, off_t length) {
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t const got = ::pread(fd, bytes.data() + done, bytes.size() - done, from + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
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
    if (opened.fd < 0) return opened;
    // A hard link is a file with another name elsewhere: the rotation would
    // cut that file too. A file on another file system than the workspace
    // folder came from somewhere else (a bind mount). Both are refused as a
    // symbolic link is.
    struct stat log {};
    struct stat folder {};
    bool const own = ::fstat(opened.fd, &log) == 0 && log.st_nlink <= 1 && ::stat(workspace.c_str(), &folder) == 0 &&
                     folder.st_dev == log.st_dev;
    if (!own) {
        ::close(opened.fd);
        opened.fd = -1;
        opened.error = fillIn(_("Cannot open %1$s: it is also a file elsewhere (a hard link); the launcher writes "
                                "its process log only to a file of its own"),
                              {processLogName});
    }
    return opened;
}

namespace {

std::mutex olderMutex;
std::future<bool> olderWrite; // the older part being written in the background

} // namespace

void settle() {
    std::lock_guard const lock(olderMutex);
    if (olderWrite.valid()) olderWrite.get();
}

bool rotateIfFull(int fd, std::filesystem::path const& workspace, std::uintmax_t limit, Older mode) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) < limit) return false;
    off_t const size = info.st_size;
    off_t const kept = std::min<off_t>(size, static_cast<off_t>(olderKept));
    // The older part is taken into memory and only written once the log is
    // cut: flushing it to the disk can take long on a busy disk, and a child
    // flooding meanwhile would take the log far past its cap.
    // While the last older part is still being written, this one is dropped
    // unread: under a flood, the sooner the cut, the smaller the log.
    bool const olderBusy = [] {
        std::lock_guard const lock(olderMutex);
        return olderWrite.valid() && olderWrite.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }();
    std::string older = olderBusy ? std::string() : readPart(fd, size - kept, kept);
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
    // The move goes up to the size seen once, not after a child that keeps
    // writing: chasing a flood let the log grow by the flood's rate for as
    // long as the chase lasted. What the child writes between that look and
    // the cut is lost. A child that wrote more than the cap meanwhile keeps
    // only its newest cap's worth.
    off_t const end = sizeOf(fd);
    if (end - read > static_cast<off_t>(limit)) read = end - static_cast<off_t>(limit);
    while (read < end) {
        auto const want = static_cast<size_t>(std::min<off_t>(end - read, static_cast<off_t>(sizeof buffer)));
        ssize_t const got = ::pread(fd, buffer, want, read);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (!writeAt(own.get(), buffer, static_cast<size_t>(got), written)) break;
        read += got;
        written += got;
    }
    while (::ftruncate(fd, written) != 0 && errno == EINTR) {}
    if (olderBusy) return true;
    std::lock_guard const lock(olderMutex);
    if (olderWrite.valid()) olderWrite.get();
    if (mode == Older::waited)
        writeOlder(older, workspace);
    else
        olderWrite = std::async(std::launch::async,
                                [bytes = std::move(older), workspace] { return writeOlder(bytes, workspace); });
    return true;
}

namespace {

// How plainly a line says that something went wrong: 2 for "error:" and
// "fatal:", the backend's own report of the failure; 1 for "failed" and
// "cannot ", which a harmless cleanup line after the real error says too;
// 0 for none. "error:" and not "error": a line about standard error is no
// failure.
int failureWeight(std::string_view line) {
    std::string lower(line);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (char const* word : {"error:", "fatal:"})
        if (lower.find(word) != std::string::npos) return 2;
    for (char const* word : {"failed", "cannot "})
        if (lower.find(word) != std::string::npos) return 1;
    return 0;
}

std::string lastLineOfWeight(std::string_view output, int weight) {
    while (!output.empty()) {
        std::size_t const end = output.find_last_not_of("\r\n");
        if (end == std::string_view::npos) break;
        std::size_t const start = output.rfind('\n', end);
        std::size_t const from = start == std::string_view::npos ? 0 : start + 1;
        std::string_view const line = output.substr(from, end + 1 - from);
        output = output.substr(0, from);
        if (failureWeight(line) != weight) continue;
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

} // namespace

std::string lastErrorLine(std::string_view output) {
    for (int const weight : {2, 1}) {
        std::string line = lastLineOfWeight(output, weight);
        if (!line.empty()) return line;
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
