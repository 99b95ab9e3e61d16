#pragma once
// One launcher per workspace. A second launcher on the same workspace would
// save over the first one's files with what it loaded before them, so the
// first to start holds an advisory lock on a file in the workspace and a
// later one runs with nothing it could write.
//
// flock is tied to the open file: the kernel drops it when the launcher ends
// in any way, a crash or kill -9 included, so a lock left behind never blocks
// a start. The descriptor is close-on-exec, so the game and the setup backend,
// which may outlive the launcher, never inherit it and keep a workspace locked.
#include "ui/translate.hpp"

#include <filesystem>
#include <string>

#include "ui/translate.hpp"

namespace launcher {

inline constexpr char const* workspaceLockPath = "launcher.lock";

inline constexpr char const* workspaceBusyNotice =
    N_("This workspace is open in another launcher. Nothing can be saved or set up here; "
       "use the other launcher, or close it and restart this one.");

// The lock file could not be locked for a reason of its own: the launcher
// cannot tell whether another one runs, so it runs as if one did. %1$s: the
// reason ("launcher.lock is a directory").
inline constexpr char const* workspaceLockRefusedNotice =
    N_("The workspace lock cannot be taken (%1$s), so nothing can be saved or set up here. "
       "Remove launcher.lock from the workspace and restart the launcher.");

class WorkspaceLock {
public:
    enum class State {
        held,        // this launcher owns the workspace
        otherHolder, // another running launcher owns it
        refused,     // the lock file is no lock (a link, a directory, a pipe, ...): treated as held elsewhere
        unavailable, // no lock could be taken as nothing can be written (a read-only workspace); nothing to guard
    };

    // Takes the lock on <workspace>/launcher.lock without waiting.
    explicit WorkspaceLock(std::filesystem::path const& workspace);
    ~WorkspaceLock();
    WorkspaceLock(WorkspaceLock const&) = delete;
    WorkspaceLock& operator=(WorkspaceLock const&) = delete;

    State state() const { return state_; }
    // Why the lock could not be taken, for the refused and unavailable
    // states: "launcher.lock is a symbolic link".
    std::string const& problem() const { return problem_; }
    // Whether this launcher must leave the workspace alone.
    bool locked() const { return state_ == State::otherHolder || state_ == State::refused; }
    // What the player is told while locked, in the player's language.
    std::string notice() const;

private:
    int fd_ = -1;
    State state_ = State::unavailable;
    std::string problem_;
};

} // namespace launcher
