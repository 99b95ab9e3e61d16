#pragma once
// workspace/.launcher-setup: which processes a running setup is made of, for
// the launcher that starts after this one was killed or crashed.
//
// A setup child gets SIGKILL when the launcher dies, but what the backend
// started (a compiler in its group, a daemon that left the group) does not,
// and would go on writing the workspace with nobody watching. The marker
// lists the backend's process group and every process that escaped it; the
// run removes it when the setup ends. A marker still there at start means the
// launcher that wrote it never came back; the processes it lists that still
// run are offered to be stopped.
#include <cstdint>
#include <filesystem>
#include <vector>

#include <sys/types.h>

namespace launcher::setup_marker {

inline constexpr char const* fileName = ".launcher-setup";

struct Entry {
    pid_t pid = 0;
    std::uint64_t started = 0; // the process's start time, in clock ticks after boot
    bool group = false;        // the whole process group `pid` leads
    bool operator==(Entry const&) const = default;
};

// Replaces the marker (atomically); failures are ignored, as the marker is a
// help, not a condition of setup.
void write(std::filesystem::path const& workspace, std::vector<Entry> const& entries);
void remove(std::filesystem::path const& workspace);

// The listed processes that still run: the same process as recorded (its
// start time matches), or for a group any live member while its leader is
// gone or the same. Empty when there is no marker, and while the launcher
// that wrote it still runs.
std::vector<Entry> stillRunning(std::filesystem::path const& workspace);

// SIGTERM to each, up to `graceMs` for them to end, then SIGKILL. Returns
// whether all of them ended.
bool stop(std::vector<Entry> const& entries, int graceMs = 2000);

} // namespace launcher::setup_marker
