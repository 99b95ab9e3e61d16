/*
 * Supplies what ties a process to one setup: the boot's id, a random token, a search for that
 * token in a process's environment, and signals sent through a descriptor. Failures are reported
 * as an empty string, false or -1, so callers have to test for them.
 */
#include "processes/identity.hpp"

#include "files/descriptor.hpp"
#include "files/regular_file.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace launcher::processes {

namespace {

// A process's environment is what it was started with, at most the kernel's
// argument limit; anything longer is not a setup's.
constexpr std::size_t maxEnvironment = 4 * 1024 * 1024;

} // namespace

std::string bootId() {
    auto const contents = file_detail::readRegular("/proc/sys/kernel/random/boot_id", 256);
    if (contents.problem != file_detail::Problem::none) return {};
    std::string id = contents.bytes;
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

std::string newToken() {
    unsigned char bytes[16];
    std::size_t got = 0;
    // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from got; a
    // token is made from all 16 bytes or not at all.
    while (got < sizeof bytes) {
        ssize_t const n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    std::string token;
    // Two digits and the terminating null. The padding keeps the length at 32: byte 10 becomes
    // "0a", not "a".
    char digits[3];
    for (unsigned char const byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        token += digits;
    }
    return token;
}

bool carriesToken(pid_t pid, std::string_view token) {
    // An empty token would otherwise match an entry that sets the variable to nothing.
    if (pid <= 0 || token.empty()) return false;
    auto const contents = file_detail::readRegular("/proc/" + std::to_string(pid) + "/environ", maxEnvironment);
    if (contents.problem != file_detail::Problem::none) return false;
    std::string const wanted = std::string(tokenVariable) + "=" + std::string(token);
    // Entries are separated by null bytes and compared whole, so neither a longer value nor a
    // variable whose name merely ends the same way matches.
    std::string_view rest = contents.bytes;
    while (!rest.empty()) {
        std::size_t const end = rest.find('\0');
        if (rest.substr(0, end) == wanted) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    // The same errno a kernel without the call gives, so callers see one kind of failure.
    errno = ENOSYS;
    return -1;
#endif
}

bool signalPidfd(int pidfd, int number) {
#ifdef SYS_pidfd_send_signal
    return ::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0) == 0;
#else
    (void)pidfd;
    (void)number;
    errno = ENOSYS;
    return false;
#endif
}

} // namespace launcher::processes
