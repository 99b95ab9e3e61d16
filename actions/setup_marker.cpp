#include "actions/setup_marker.hpp"

#include "files/atomic_write.hpp"
#include "processes/process_tree.hpp"

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace launcher::setup_marker {

void write(std::filesystem::path const& workspace, std::vector<Entry> const& entries) {
    // Who watches them: while that launcher runs, nobody else interferes.
    pid_t const self = ::getpid();
    std::string text = "launcher " + std::to_string(self) + " " + std::to_string(processes::startTime(self)) + "\n";
    for (Entry const& entry : entries)
        text += (entry.group ? "group " : "process ") + std::to_string(entry.pid) + " " +
                std::to_string(entry.started) + "\n";
    // The marker is the launcher's own: a link planted at its name is
    // replaced, never followed. A failure leaves the marker as it was.
    try {
        file_detail::writeAtomically(
            workspace / fileName, [&](int fd) { return file_detail::writeAll(fd, text.data(), text.size()); },
            file_detail::Links::replace);
    } catch (std::system_error const&) {}
}

void remove(std::filesystem::path const& workspace) { ::unlink((workspace / fileName).c_str()); }

namespace {

bool running(Entry const& entry) {
    std::uint64_t const now = processes::startTime(entry.pid);
    if (now != 0 && now == entry.started) return true;
    // A group outlives its leader; a leader that is another process now
    // means the number was given again, and the group is not ours.
    return entry.group && now == 0 && processes::groupAlive(entry.pid);
}

} // namespace

std::vector<Entry> stillRunning(std::filesystem::path const& workspace) {
    std::vector<Entry> alive;
    std::ifstream marker(workspace / fileName);
    std::string kind;
    Entry entry;
    while (marker >> kind >> entry.pid >> entry.started) {
        if (entry.pid <= 1) continue;
        if (kind == "launcher") {
            if (processes::startTime(entry.pid) == entry.started) return {};
            continue;
        }
        entry.group = kind == "group";
        if (running(entry)) alive.push_back(entry);
    }
    return alive;
}

bool stop(std::vector<Entry> const& entries, int graceMs) {
    auto const signal = [&](int number) {
        bool any = false;
        for (Entry const& entry : entries) {
            if (!running(entry)) continue;
            any = true;
            if (entry.group) ::kill(-entry.pid, number);
            if (processes::startTime(entry.pid) == entry.started) ::kill(entry.pid, number);
        }
        return any;
    };
    if (!signal(SIGTERM)) return true;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bool any = false;
        for (Entry const& entry : entries) any = any || running(entry);
        if (!any) return true;
    }
    signal(SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (Entry const& entry : entries)
        if (running(entry)) return false;
    return true;
}

} // namespace launcher::setup_marker
