/*
 * Answers questions about groups and descendants from passes over /proc. Each call looks afresh
 * and keeps no process list, so an answer can be out of date as soon as it is returned. Escapees
 * remembers just the starting point, the setup's first process and the launcher's earlier
 * children, and works out the rest in now(), on which reapEnded and signal build.
 */
#include "processes/process_tree.hpp"

#include <csignal>
#include <cstdlib>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace launcher::processes {

namespace {

// Calls `each` with every process /proc lists until it returns false.
template <typename Each>
bool forEachProcess(Each&& each) {
    DIR* dir = ::opendir("/proc");
    // The result says whether /proc could be listed, not whether the callback stopped early;
    // groupAlive needs that difference.
    if (dir == nullptr) return false;
    while (dirent const* entry = ::readdir(dir)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        // Gone meanwhile: skipped.
        if (std::optional<Stat> const stat = readStat(static_cast<pid_t>(std::atoi(entry->d_name))))
            if (!each(*stat)) break;
    }
    ::closedir(dir);
    return true;
}

} // namespace

std::vector<Stat> scan() {
    std::vector<Stat> found;
    forEachProcess([&](Stat const& stat) {
        found.push_back(stat);
        return true;
    });
    return found;
}

std::set<pid_t> childrenOf(pid_t parent) {
    std::set<pid_t> children;
    for (Stat const& process : scan())
        if (process.parent == parent) children.insert(process.pid);
    return children;
}

bool groupAlive(pid_t group) {
    bool alive = false;
    bool const listed = forEachProcess([&](Stat const& stat) {
        alive = stat.group == group && !stat.ended();
        return !alive;
    });
    // Without /proc, signal 0 tests for the group without sending anything. This answer is
    // coarser, as zombies count as members too.
    return listed ? alive : ::kill(-group, 0) == 0;
}

std::set<pid_t> Escapees::now() const {
    std::vector<Stat> const all = scan();
    pid_t const self = ::getpid();
    std::set<pid_t> tree{child_};
    // Orphans no longer lead back to child_ through their parents, so the launcher's new children
    // join as further roots.
    for (Stat const& process : all)
        if (process.parent == self && before_.count(process.pid) == 0) tree.insert(process.pid);
    // A child may be listed before its parent, so passes repeat until one adds nothing. With
    // child_ 40, process 50 under 90 and 90 under 40, listed in that order, the first pass adds 90
    // and the second 50.
    for (bool grew = true; grew;) {
        grew = false;
        for (Stat const& process : all) {
            if (tree.count(process.pid) == 0 && tree.count(process.parent) != 0) {
                tree.insert(process.pid);
                grew = true;
            }
        }
    }
    // Group members are dropped only now, since an escapee may be reachable only through one of
    // them.
    std::set<pid_t> found;
    for (Stat const& process : all)
        if (process.pid != child_ && process.group != child_ && tree.count(process.pid) != 0) found.insert(process.pid);
    return found;
}

std::set<pid_t> Escapees::reapEnded() const {
    std::set<pid_t> left = now();
    for (auto it = left.begin(); it != left.end();) {
        // Waiting for one pid at a time leaves the exit status of other children alone. A result
        // of 0 (still running) or -1 (not the launcher's child) keeps the process in the set.
        if (::waitpid(*it, nullptr, WNOHANG) == *it)
            it = left.erase(it);
        else
            ++it;
    }
    return left;
}

void Escapees::signal(int number) const {
    for (pid_t const escaped : now()) {
        ::kill(-escaped, number); // a session leader after setsid leads its group too
        ::kill(escaped, number);
    }
}

} // namespace launcher::processes
