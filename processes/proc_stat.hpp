#pragma once
// What the kernel says of one process in /proc/PID/stat: the one reader of
// that file in the launcher.
#include <cstdint>
#include <optional>
#include <string_view>

#include <sys/types.h>

namespace launcher::processes {

struct Stat {
    pid_t pid = 0;
    char state = 0; // 'R', 'S', ... 'Z' for a zombie, 'X' for one being removed
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
    std::uint64_t started = 0; // clock ticks after boot

    // A zombie or a dead process: it runs nothing and holds nothing open.
    bool ended() const { return state == 'Z' || state == 'X'; }
};

// One line of /proc/PID/stat; nothing when it is not one. The process's name
// may hold spaces and parentheses, so the fields are read after its last ')'.
std::optional<Stat> parseStat(std::string_view line);

// The process as /proc tells it now; nothing when there is none (or /proc is
// not mounted).
std::optional<Stat> readStat(pid_t pid);

// The start time of a running process, 0 when there is none or it has ended.
std::uint64_t startTime(pid_t pid);

} // namespace launcher::processes
