// Interposes open(), open64(), openat() and openat64() for the executable
// it is linked into: the folder listing calls open() through the dynamic
// linker like any library would, so it meets the hold; libc's own internal
// opens do not, and need not.
#include "held_folders.hpp"

#include <dlfcn.h>
#include <fcntl.h>

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <mutex>

namespace held_folders {

namespace {

// Guards the three values below. A blocked open gives it up while it sleeps, so the counts can be
// read and the hold lifted meanwhile.
std::mutex mutex;
std::condition_variable released;
// Empty means that nothing is held. It is compared with the text of a path as the caller gave it:
// with "/mnt/a" held, an open of "/mnt/a/x" waits.
std::string held;
int blocked = 0;
int most = 0;

void waitIfHeld(char const* path) {
    if (path == nullptr) return;
    std::unique_lock lock(mutex);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (held.empty() || std::string(path).rfind(held, 0) != 0) return;
    ++blocked;
    most = std::max(most, blocked);
    // The condition is checked again on each wake-up, so a spurious one goes back to sleep.
    // Holding another folder does not free those already waiting: they wait for held to be empty.
    released.wait(lock, [] { return held.empty(); });
    --blocked;
}

template <typename Function>
Function real(char const* name) {
    // RTLD_NEXT looks past this executable to the next definition. An ordinary lookup would find
    // the wrapper again and recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

void hold(std::string const& folder) {
    std::lock_guard lock(mutex);
    held = folder;
}

void release() {
    {
        std::lock_guard lock(mutex);
        held.clear();
    }
    released.notify_all();
}

int blockedNow() {
    std::lock_guard lock(mutex);
    return blocked;
}

int mostBlocked() {
    std::lock_guard lock(mutex);
    return most;
}

} // namespace held_folders

namespace {

mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

int open(char const* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t const mode = modeOf(flags, arguments);
    va_end(arguments);
    held_folders::waitIfHeld(path);
    // Looked up once, on the first call; later calls reuse the pointer. The wait comes first, so a
    // held path has not reached the real open() yet.
    static auto const next = held_folders::real<int (*)(char const*, int, ...)>("open");
    return next(path, flags, mode);
}

int open64(char const* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t const mode = modeOf(flags, arguments);
    va_end(arguments);
    held_folders::waitIfHeld(path);
    static auto const next = held_folders::real<int (*)(char const*, int, ...)>("open64");
    return next(path, flags, mode);
}

int openat(int folder, char const* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t const mode = modeOf(flags, arguments);
    va_end(arguments);
    held_folders::waitIfHeld(path);
    static auto const next = held_folders::real<int (*)(int, char const*, int, ...)>("openat");
    return next(folder, path, flags, mode);
}

int openat64(int folder, char const* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t const mode = modeOf(flags, arguments);
    va_end(arguments);
    held_folders::waitIfHeld(path);
    static auto const next = held_folders::real<int (*)(int, char const*, int, ...)>("openat64");
    return next(folder, path, flags, mode);
}

} // extern "C"
