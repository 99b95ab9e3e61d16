#include "actions/setup_marker.hpp"

#include "actions/process.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace launcher::setup_marker {

std::uint64_t startTime(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    std::size_t const close = line.rfind(')');
    if (close == std::string::npos) return 0;
    // Fields after the name: state is the third field of the line, the start
    // time the twenty-second.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 3 && (field == "Z" || field == "X")) return 0;
        if (index == 22) return std::stoull(field);
    }
    return 0;
}

void write(std::filesystem::path const& workspace, std::vector<Entry> const& entries) {
    // Who watches them: while that launcher runs, nobody else interferes.
    pid_t const self = ::getpid();
    std::string text = "launcher " + std::to_string(self) + " " + std::to_string(startTime(self)) + "\n";
    for (Entry const& entry : entries)
        text += (entry.group ? "group " : "process ") + std::to_string(entry.pid) + " " +
                std::to_string(entry.started) + "\n";
    std::filesystem::path const marker = workspace / fileName;
    std::filesystem::path const temporary = workspace / (std::string(fileName) + ".tmp");
    int const fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), marker.c_str()) != 0) ::unlink(temporary.c_str());
}

void remove(std::filesystem::path const& workspace) { ::unlink((workspace / fileName).c_str()); }

namespace {

bool running(Entry const& entry) {
    std::uint64_t const now = startTime(entry.pid);
    if (now != 0 && now == entry.started) return true;
    // A group outlives its leader; a leader that is another process now
    // means the number was given again, and the group is not ours.
    return entry.group && now == 0 && process_detail::groupAlive(entry.pid);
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
            if (startTime(entry.pid) == entry.started) return {};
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
            if (startTime(entry.pid) == entry.started) ::kill(entry.pid, number);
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
