// One launcher per workspace: the lock is exclusive, dies with its holder
// however it ends, and never passes to a child the launcher starts.
#include "actions/workspace_lock.hpp"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using launcher::WorkspaceLock;
using State = WorkspaceLock::State;

TEST(WorkspaceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    test_files::TempDir w("lock");
    std::optional<WorkspaceLock> first(std::in_place, w.path);
    EXPECT_EQ(first->state(), State::held);
    EXPECT_EQ(WorkspaceLock(w.path).state(), State::otherHolder);
    first.reset();
    EXPECT_EQ(WorkspaceLock(w.path).state(), State::held);
}

// The holder is killed outright: no destructor runs, the file stays, and the
// next start takes the workspace all the same.
TEST(WorkspaceLock, AKilledHoldersLockNeverBlocks) {
    test_files::TempDir w("lock");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t const holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        WorkspaceLock const lock(w.path);
        char const taken = lock.state() == State::held ? 'y' : 'n';
        (void)!write(ready[1], &taken, 1);
        for (;;) pause();
    }
    close(ready[1]);
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    close(ready[0]);
    EXPECT_EQ(taken, 'y');
    EXPECT_EQ(WorkspaceLock(w.path).state(), State::otherHolder);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(std::filesystem::exists(w.path / launcher::workspaceLockPath));
    EXPECT_EQ(WorkspaceLock(w.path).state(), State::held);
}

// The game may run on after the launcher ends; it must not keep the
// workspace locked against the next launcher.
TEST(WorkspaceLock, AChildStartedWhileHeldDoesNotInheritIt) {
    test_files::TempDir w("lock");
    std::optional<WorkspaceLock> lock(std::in_place, w.path);
    ASSERT_EQ(lock->state(), State::held);
    char sleepName[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {sleepName, seconds, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    lock.reset();
    EXPECT_EQ(WorkspaceLock(w.path).state(), State::held);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(WorkspaceLock, AWorkspaceWithoutRoomForTheLockIsNotGuarded) {
    test_files::TempDir w("lock");
    WorkspaceLock const lock(w.path / "missing");
    EXPECT_EQ(lock.state(), State::unavailable);
    EXPECT_EQ(lock.problem(), "Cannot open launcher.lock: No such file or directory");
}

// Something that is no lock file at the lock's path: the launcher cannot
// tell whether another one runs, so it runs locked and says why. Nothing is
// created or locked through a link, and a pipe does not hold the start.
TEST(WorkspaceLock, ALockFileThatIsNoFileLocksTheLauncherAndSaysWhy) {
    test_files::TempDir w("lock");
    test_files::TempDir outside("lock-target");
    std::filesystem::path const path = w.path / launcher::workspaceLockPath;
    struct Case {
        char const* what;
        std::function<void()> make;
        char const* says;
    };
    Case const cases[] = {
        {"link to a file", [&] { std::filesystem::create_symlink(outside.path / "file", path); },
         "launcher.lock is a symbolic link"},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); },
         "launcher.lock is a symbolic link"},
        {"directory", [&] { std::filesystem::create_directory(path); }, "launcher.lock is a directory"},
        {"named pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "launcher.lock is a named pipe"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.make();
        WorkspaceLock const lock(w.path);
        EXPECT_EQ(lock.state(), State::refused);
        EXPECT_TRUE(lock.locked());
        EXPECT_EQ(lock.problem(), c.says);
        EXPECT_NE(lock.notice().find(c.says), std::string::npos) << lock.notice();
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside.path));
}

} // namespace
