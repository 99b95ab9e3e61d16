#include "actions/setup_marker.hpp"

#include "files/atomic_write.hpp"
#include "files/descriptor.hpp"
#include "files/regular_file.hpp"
#include "processes/identity.hpp"
#include "processes/process_tree.hpp"

#include <SDL3/SDL_log.h>

#include <chrono>
#include <csignal>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace launcher::setup_marker {

void write(std::filesystem::path const& workspace, Identity const& identity, std::vector<Entry> const& entries) {
    // Who watches them: while that launcher runs, nobody else interferes.
    pid_t const self = ::getpid();
    std::string text = std::string(formatLine) + "\nboot " + identity.boot + "\ntoken " + identity.token + "\n";
    text += "launcher " + std::to_string(self) + " " + std::to_string(processes::startTime(self)) + "\n";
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

void remove(std::filesystem::path const& workspace) {
    std::filesystem::path const marker = workspace / fileName;
    struct stat info {};
    if (::lstat(marker.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(marker.c_str());
}

namespace {

bool isToken(std::string const& text) {
    if (text.size() != 32) return false;
    for (char const c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The marker's identity and entries, or nothing when it proves nothing.
struct Marker {
    Identity identity;
    Entry launcher;
    std::vector<Entry> entries;
};

bool parse(std::string const& text, Marker& marker) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != formatLine) return false;
    bool hasLauncher = false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "boot") {
            fields >> marker.identity.boot;
            continue;
        }
        if (kind == "token") {
            fields >> marker.identity.token;
            continue;
        }
        Entry entry;
        if (!(fields >> entry.pid >> entry.started) || entry.pid <= 1) return false;
        // A process that had ended when the marker was written: nothing to find.
        if (entry.started == 0) continue;
        if (kind == "launcher") {
            marker.launcher = entry;
            hasLauncher = true;
        } else if (kind == "group" || kind == "process") {
            entry.group = kind == "group";
            marker.entries.push_back(entry);
        } else {
            return false;
        }
    }
    return hasLauncher && !marker.identity.boot.empty() && isToken(marker.identity.token);
}

void addTarget(std::vector<Target>& targets, std::set<pid_t>& seen, pid_t pid, std::uint64_t started) {
    if (seen.insert(pid).second) targets.push_back({pid, started});
}

// Sends the signal to the process only while it is still the one checked:
// the pid descriptor pins it, and its start time is read again after the
// descriptor was taken, so a number given again meanwhile is never hit.
void signalTarget(Target const& target, int number) {
    file_detail::Descriptor const pidfd(processes::openPidfd(target.pid));
    if (processes::startTime(target.pid) != target.started) return;
    if (pidfd)
        processes::signalPidfd(pidfd.get(), number);
    else
        ::kill(target.pid, number); // a kernel without pid descriptors: the check just made must do
}

} // namespace

Strays stillRunning(std::filesystem::path const& workspace) {
    std::filesystem::path const path = workspace / fileName;
    auto const contents = file_detail::readRegular(path, maxMarker, file_detail::OnLink::refuse);
    if (contents.problem == file_detail::Problem::missing) return {};
    if (contents.problem != file_detail::Problem::none) {
        SDL_Log("Ignoring %s: %s", fileName, file_detail::reason(contents.problem, contents.error, maxMarker).c_str());
        return {};
    }
    Marker marker;
    if (!parse(contents.bytes, marker)) {
        SDL_Log("Ignoring %s: it is of an older format or damaged", fileName);
        return {};
    }
    if (marker.identity.boot != processes::bootId()) return {};
    if (processes::startTime(marker.launcher.pid) == marker.launcher.started) return {};
    Strays strays;
    strays.token = marker.identity.token;
    for (Entry const& entry : marker.entries) {
        Strays one{strays.token, {entry}};
        if (!qualifying(one).empty()) strays.entries.push_back(entry);
    }
    return strays;
}

std::vector<Target> qualifying(Strays const& strays) {
    std::vector<Target> targets;
    std::set<pid_t> seen;
    std::vector<processes::Stat> all;
    for (Entry const& entry : strays.entries) {
        std::optional<processes::Stat> const listed = processes::readStat(entry.pid);
        bool const listedOurs = listed && !listed->ended() && listed->started == entry.started &&
                                processes::carriesToken(entry.pid, strays.token);
        if (listedOurs) addTarget(targets, seen, entry.pid, entry.started);
        if (!entry.group) continue;
        if (all.empty()) all = processes::scan();
        for (processes::Stat const& member : all) {
            if (member.group != entry.pid || member.ended() || member.pid == entry.pid) continue;
            // Started after the leader: a group made again under the same
            // number after the leader's time is no older than that either,
            // so this alone proves nothing, but an older one is never ours.
            if (member.started < entry.started) continue;
            bool const ours =
                processes::carriesToken(member.pid, strays.token) || (listedOurs && member.session == listed->session);
            if (ours) addTarget(targets, seen, member.pid, member.started);
        }
    }
    return targets;
}

bool stop(Strays const& strays, int graceMs) {
    std::vector<Target> left = qualifying(strays);
    if (left.empty()) return true;
    for (Target const& target : left) signalTarget(target, SIGTERM);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = qualifying(strays);
        if (left.empty()) return true;
    }
    auto const last = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    do {
        for (Target const& target : left) signalTarget(target, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = qualifying(strays);
    } while (!left.empty() && std::chrono::steady_clock::now() < last);
    return left.empty();
}

} // namespace launcher::setup_marker
