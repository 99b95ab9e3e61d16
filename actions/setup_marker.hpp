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
//
// The marker is a file in the player's folder, and a process number names
// another program once it was given again (always after a reboot), so the
// marker alone proves nothing. A process is stopped only when it proves to
// be the setup's: the same boot, the recorded start time, and the random
// token the setup was started with in its environment. Signals go through a
// pid descriptor taken after that check, so they reach that process and no
// later one with its number.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace launcher::setup_marker {

inline constexpr char const* fileName = ".launcher-setup";
// The first line of the marker this launcher writes; a marker without it is
// of an older format and proves nothing.
inline constexpr char const* formatLine = "duskmere-setup 2";
// A marker lists a handful of processes; anything longer is not one.
inline constexpr std::size_t maxMarker = 64 * 1024;

struct Entry {
    pid_t pid = 0;
    std::uint64_t started = 0; // the process's start time, in clock ticks after boot
    bool group = false;        // the whole process group `pid` leads
    bool operator==(Entry const&) const = default;
};

// What the setup was started with: the boot it runs in and its token.
struct Identity {
    std::string boot;
    std::string token;
};

// Replaces the marker (atomically); failures are ignored, as the marker is a
// help, not a condition of setup.
void write(std::filesystem::path const& workspace, Identity const& identity, std::vector<Entry> const& entries);
// Removes the marker when it is a regular file; anything else at its name is
// not the launcher's to remove.
void remove(std::filesystem::path const& workspace);

// What an earlier launcher's setup left running.
struct Strays {
    std::string token;
    std::vector<Entry> entries; // the listed entries of which some process still qualifies
    bool empty() const { return entries.empty(); }
    void clear() {
        entries.clear();
        token.clear();
    }
};

// The listed entries of which a process still runs and proves to be the
// setup's. Empty when there is no marker, when it is of another boot or an
// older format, when it is no regular file (a pipe, a device, a link: logged
// and left alone), and while the launcher that wrote it still runs. Only
// the launcher that holds the workspace lock may call it.
Strays stillRunning(std::filesystem::path const& workspace);

// The processes of the strays that qualify now: for a process, the listed
// one; for a group, each member that carries the token (or, while its leader
// qualifies, shares the leader's session) and started after the leader.
struct Target {
    pid_t pid = 0;
    std::uint64_t started = 0;
};
std::vector<Target> qualifying(Strays const& strays);

// SIGTERM to each qualifying process, up to `graceMs` for them to end, then
// SIGKILL. Returns whether all of them ended. Nothing else is ever signalled.
bool stop(Strays const& strays, int graceMs = 2000);

} // namespace launcher::setup_marker
