#pragma once
// The processes a setup is made of, as /proc tells them: a scan of every
// process, whether a process group still has a live member, and what a
// setup started that left its group (a daemon after setsid).
#include "processes/proc_stat.hpp"

#include <set>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace launcher::processes {

// Every process, as /proc tells them; empty without /proc.
std::vector<Stat> scan();

// The processes whose parent is `parent` now.
std::set<pid_t> childrenOf(pid_t parent);

// Whether a process other than a zombie still belongs to the group.
bool groupAlive(pid_t group);

// What a setup started that left its process group (a daemon after setsid):
// found among the child's descendants, and, once their parent has gone, among
// the launcher's own children, as while setup runs the launcher is a child
// subreaper and adopts them instead of init. A cancel ends them too.
class Escapees {
public:
    // before: the launcher's children when the setup started; child: the
    // setup's first process, which leads its group.
    Escapees(std::set<pid_t> before, pid_t child) : before_(std::move(before)), child_(child) {}
    pid_t child() const { return child_; }
    // The child's descendants and the processes the launcher adopted since
    // the setup started, with theirs, that are not in the child's group.
    std::set<pid_t> now() const;
    // Reaps the escapees that have ended (the launcher is their parent now)
    // and returns the rest.
    std::set<pid_t> reapEnded() const;
    // The signal to each escapee and the group it leads.
    void signal(int number) const;

private:
    std::set<pid_t> const before_;
    pid_t const child_;
};

} // namespace launcher::processes
