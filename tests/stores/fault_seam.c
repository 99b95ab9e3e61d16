/* See fault_seam.h. Single-threaded by design: the stores write on one
 * thread, and so do the tests that arm faults. */
#define _GNU_SOURCE /* O_TMPFILE, and the POSIX calls under -std=c11 */
#include "fault_seam.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* With --wrap the linker sends a call to open to __wrap_open, and __real_open leads to the C
   library's own. Paths are matched when a file is opened; write, fsync and close see only a
   descriptor, so they rely on the one recorded then. */
int __real_open(const char* path, int flags, ...);
int __real_open64(const char* path, int flags, ...);
ssize_t __real_write(int fd, const void* data, size_t size);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_rename(const char* from, const char* to);
int __real_mkdir(const char* path, mode_t mode);

int __wrap_open(const char* path, int flags, ...);
int __wrap_open64(const char* path, int flags, ...);
ssize_t __wrap_write(int fd, const void* data, size_t size);
int __wrap_fsync(int fd);
int __wrap_close(int fd);
int __wrap_rename(const char* from, const char* to);
int __wrap_mkdir(const char* path, mode_t mode);

enum { path_size = 4096 };

/* One fault at a time, shared by all the wrappers. armed says whether to match calls at all, fired
   whether the one failure has been spent. */
static struct {
    int armed;
    int fired;
    enum fault_step step;
    int error;
    char target[path_size];
    char temporary[path_size];
    char directory[path_size];
    int temporary_fd; /* -1 until the temporary file is open */
    int directory_fd; /* -1 until the directory is open */
    int part_written; /* write_after_part: the first half went out */
} fault = {0, 0, fault_open, 0, "", "", "", -1, -1, 0};

/* Arming replaces any earlier fault and forgets its descriptors. For "/w/b/input.ini" the
   temporary file is "/w/b/input.ini.tmp" and the directory "/w/b"; the wrappers compare paths as
   strings, so the code under test must spell them the same way. */
void fault_arm(enum fault_step step, int error, const char* target) {
    const char* slash = strrchr(target, '/');
    size_t directory_length = slash ? (size_t)(slash - target) : 0;
    fault.armed = 1;
    fault.fired = 0;
    fault.step = step;
    fault.error = error;
    snprintf(fault.target, sizeof fault.target, "%s", target);
    snprintf(fault.temporary, sizeof fault.temporary, "%s.tmp", target);
    snprintf(fault.directory, sizeof fault.directory, "%.*s", (int)directory_length, target);
    fault.temporary_fd = -1;
    fault.directory_fd = -1;
    fault.part_written = 0;
}

/* Leaves fired alone, so fault_fired still answers after disarming. */
void fault_disarm(void) {
    fault.armed = 0;
    fault.temporary_fd = -1;
    fault.directory_fd = -1;
}

int fault_fired(void) { return fault.fired; }

/* Spends the fault if it is armed for this step. Callers test the path or descriptor first, since
   a call for another file would otherwise use it up. */
static int fire(enum fault_step step) {
    if (!fault.armed || fault.fired || fault.step != step) return 0;
    fault.fired = 1;
    errno = fault.error;
    return 1;
}

/* Remembers the descriptor of a successful open, so that later calls on it can be tied to the
   target. */
static int opened(const char* path, int fd) {
    if (fd < 0 || !fault.armed) return fd;
    if (strcmp(path, fault.temporary) == 0) fault.temporary_fd = fd;
    if (strcmp(path, fault.directory) == 0) fault.directory_fd = fd;
    return fd;
}

static int open_fault(const char* path) {
    if (!fault.armed) return 0;
    if (strcmp(path, fault.temporary) == 0) return fire(fault_open);
    if (strcmp(path, fault.directory) == 0) return fire(fault_open_directory);
    return 0;
}

static mode_t mode_of(int flags, va_list arguments) {
    /* O_TMPFILE contains the O_DIRECTORY bit, so it needs the full comparison: a plain directory
       open would pass a simple bit test and read a mode argument that was never given. */
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, unsigned) : 0;
}

int __wrap_open(const char* path, int flags, ...) {
    va_list arguments;
    mode_t mode;
    va_start(arguments, flags);
    mode = mode_of(flags, arguments);
    va_end(arguments);
    if (open_fault(path)) return -1;
    return opened(path, __real_open(path, flags, mode));
}

/* With 64-bit file offsets glibc turns open into open64, so both names need a wrapper. */
int __wrap_open64(const char* path, int flags, ...) {
    va_list arguments;
    mode_t mode;
    va_start(arguments, flags);
    mode = mode_of(flags, arguments);
    va_end(arguments);
    if (open_fault(path)) return -1;
    return opened(path, __real_open64(path, flags, mode));
}

ssize_t __wrap_write(int fd, const void* data, size_t size) {
    if (fault.armed && fd >= 0 && fd == fault.temporary_fd) {
        if (fire(fault_write)) return -1;
        if (fault.step == fault_write_after_part && !fault.fired) {
            /* A 10-byte write puts out 5 bytes and returns 5; the caller's next write then fails.
               Under 2 bytes the half would be 0, so that write fails at once. */
            if (fault.part_written || size < 2) {
                fire(fault_write_after_part);
                return -1;
            }
            fault.part_written = 1;
            return __real_write(fd, data, size / 2);
        }
    }
    return __real_write(fd, data, size);
}

int __wrap_fsync(int fd) {
    /* fire comes last in the chain because it changes state. */
    if (fault.armed && fd >= 0 && fd == fault.temporary_fd && fire(fault_fsync)) return -1;
    if (fault.armed && fd >= 0 && fd == fault.directory_fd && fire(fault_sync_directory)) return -1;
    return __real_fsync(fd);
}

int __wrap_close(int fd) {
    int result;
    if (fault.armed && fd >= 0 && fd == fault.temporary_fd) {
        /* Forgotten before closing, since the system may give the same number to an unrelated file
           next. */
        fault.temporary_fd = -1;
        /* As on Linux: the descriptor is gone even when close fails. */
        result = __real_close(fd);
        /* Fired after the real close, so that close cannot overwrite the errno set here. */
        if (fire(fault_close)) return -1;
        return result;
    }
    if (fault.armed && fd >= 0 && fd == fault.directory_fd) fault.directory_fd = -1;
    return __real_close(fd);
}

int __wrap_rename(const char* from, const char* to) {
    /* Fails before the real rename, so the target and the temporary file both stay as they were. */
    if (fault.armed && strcmp(to, fault.target) == 0 && fire(fault_rename)) return -1;
    return __real_rename(from, to);
}

int __wrap_mkdir(const char* path, mode_t mode) {
    if (fault.armed && strcmp(path, fault.directory) == 0 && fire(fault_make_directory)) return -1;
    return __real_mkdir(path, mode);
}
