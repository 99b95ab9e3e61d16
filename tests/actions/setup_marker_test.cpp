// A marker left by a launcher that died mid-setup: only processes that prove
// to be that setup's are ever signalled, and nothing at the marker's path
// can hang or mislead the start.
#include "actions/setup_marker.hpp"
#include "processes/identity.hpp"
#include "processes/process_tree.hpp"

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace marker = launcher::setup_marker;
using actions_test::readFile;
using actions_test::TempDir;
using actions_test::writeFile;

std::string const token = "0123456789abcdef0123456789abcdef";

// Runs `script` under sh in a session of its own, so that what it starts is
// no child of the test; `environment` is added to the test's own. Waits for
// the file the script writes its pids to.
std::vector<pid_t> startDetached(fs::path const& dir, std::string const& script, std::string const& environment) {
    fs::path const pids = dir / "pids";
    fs::remove(pids);
    std::string const command =
        "cd '" + dir.string() + "' && " + environment + " setsid sh -c '" + script + "' > /dev/null 2>&1 < /dev/null &";
    EXPECT_EQ(std::system(command.c_str()), 0);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(pids) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<pid_t> found;
    std::istringstream words(readFile(pids));
    for (pid_t pid = 0; words >> pid;) found.push_back(pid);
    return found;
}

bool alive(pid_t pid) {
    auto const stat = launcher::processes::readStat(pid);
    return stat && !stat->ended();
}

void end(std::vector<pid_t> const& pids) {
    for (pid_t const pid : pids) ::kill(pid, SIGKILL);
}

std::string markerText(std::string const& boot, std::string const& entries) {
    // A launcher that is gone: this number with this start time never ran.
    return std::string(marker::formatLine) + "\nboot " + boot + "\ntoken " + token + "\nlauncher 2 1\n" + entries;
}

std::string groupLine(pid_t pid, std::uint64_t started) {
    return "group " + std::to_string(pid) + " " + std::to_string(started) + "\n";
}

// A group whose leader has exited, with two members that sleep: the
// leader's pid (the group's number) and start time, and the members.
struct Orphans {
    pid_t group = 0;
    std::uint64_t started = 0;
    std::vector<pid_t> members;
};

Orphans leaderlessGroup(fs::path const& dir, std::string const& environment) {
    // The leader writes its own start time before it goes: after that,
    // nothing of /proc tells it.
    std::vector<pid_t> const pids = startDetached(dir,
                                                  "sleep 300 & a=$!; sleep 300 & b=$!; cut -d\" \" -f22 /proc/$$/stat "
                                                  "> started; echo $$ $a $b > pids.tmp; mv pids.tmp pids",
                                                  environment);
    Orphans orphans;
    if (pids.size() != 3) return orphans;
    orphans.group = pids[0];
    orphans.members = {pids[1], pids[2]};
    orphans.started = std::stoull(readFile(dir / "started"));
    // The leader exits once it wrote the file.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (alive(orphans.group) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return orphans;
}

// Whatever stands at the marker's path, the start neither hangs nor reads
// through it, and leaves it where it is unless it is a regular file (which
// only the launcher's own marker is).
TEST(SetupMarker, OnlyARegularFileIsRead) {
    TempDir w;
    fs::path const path = w.path / marker::fileName;
    TempDir outside;
    writeFile(outside.path / "marker", markerText(launcher::processes::bootId(), groupLine(::getpid(), 1)));
    struct Case {
        char const* what;
        std::function<void()> make;
        bool removed;
    };
    Case const cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, false},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }, false},
        {"directory", [&] { fs::create_directory(path); }, false},
        {"link to a marker", [&] { fs::create_symlink(outside.path / "marker", path); }, false},
        {"too large", [&] { writeFile(path, std::string(marker::maxMarker + 1, '\n')); }, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path);
        c.make();
        auto const started = std::chrono::steady_clock::now();
        EXPECT_TRUE(marker::stillRunning(w.path).empty());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        marker::remove(w.path);
        EXPECT_EQ(fs::symlink_status(path).type() == fs::file_type::not_found, c.removed);
    }
}

// Markers that prove nothing: of an older format, of another boot, listing
// processes without the token (an unrelated job, with its true start time).
// None of the processes they list is ever signalled.
TEST(SetupMarker, ProcessesThatDoNotProveToBeTheSetupsAreLeftAlone) {
    TempDir w;
    // An unrelated orphaned group (leader gone) and an unrelated setsid
    // process, as the player's own jobs would be.
    Orphans const unrelated = leaderlessGroup(w.path, "");
    ASSERT_EQ(unrelated.members.size(), 2u);
    std::vector<pid_t> const lone = startDetached(w.path, "echo $$ > pids.tmp; mv pids.tmp pids; exec sleep 300", "");
    ASSERT_EQ(lone.size(), 1u);
    std::uint64_t const loneStarted = launcher::processes::startTime(lone[0]);
    std::string const boot = launcher::processes::bootId();
    std::string const entries = groupLine(unrelated.group, unrelated.started) + groupLine(lone[0], loneStarted);
    struct Case {
        char const* what;
        std::string text;
    };
    Case const cases[] = {
        {"older format", "launcher 2 1\n" + entries},
        {"another boot", markerText("00000000-0000-0000-0000-000000000000", entries)},
        {"no token in their environment", markerText(boot, entries)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(w.path / marker::fileName, c.text);
        EXPECT_TRUE(marker::stillRunning(w.path).empty());
        // Even handed to stop directly, they are not signalled.
        marker::Strays const strays{token, {{unrelated.group, unrelated.started, true}, {lone[0], loneStarted, true}}};
        EXPECT_TRUE(marker::qualifying(strays).empty());
        EXPECT_TRUE(marker::stop(strays, 100));
    }
    for (pid_t const pid : unrelated.members) EXPECT_TRUE(alive(pid)) << pid;
    EXPECT_TRUE(alive(lone[0]));
    end(unrelated.members);
    end(lone);
}

// The setup's own processes, proven by the token they inherited: a group
// whose leader (the backend) died with the launcher is ended member by
// member, and a daemon that escaped it too, while an unrelated group and
// process beside them survive.
TEST(SetupMarker, TheSetupsOwnProcessesAreStopped) {
    TempDir w;
    std::string const carrying = std::string(launcher::processes::tokenVariable) + "=" + token;
    Orphans const ours = leaderlessGroup(w.path, carrying);
    ASSERT_EQ(ours.members.size(), 2u);
    std::vector<pid_t> const daemon =
        startDetached(w.path, "echo $$ > pids.tmp; mv pids.tmp pids; exec sleep 300", carrying);
    ASSERT_EQ(daemon.size(), 1u);
    Orphans const unrelated = leaderlessGroup(w.path, "");
    std::vector<pid_t> const lone = startDetached(w.path, "echo $$ > pids.tmp; mv pids.tmp pids; exec sleep 300", "");
    std::uint64_t const daemonStarted = launcher::processes::startTime(daemon[0]);
    writeFile(w.path / marker::fileName,
              markerText(launcher::processes::bootId(),
                         groupLine(ours.group, ours.started) + groupLine(daemon[0], daemonStarted) +
                             groupLine(unrelated.group, unrelated.started) +
                             groupLine(lone[0], launcher::processes::startTime(lone[0]))));

    marker::Strays const strays = marker::stillRunning(w.path);
    ASSERT_EQ(strays.entries.size(), 2u);
    EXPECT_EQ(strays.entries[0].pid, ours.group);
    EXPECT_EQ(strays.entries[1].pid, daemon[0]);
    EXPECT_TRUE(marker::stop(strays));
    // They were not our children: init reaps them.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto const allGone = [&] { return !alive(ours.members[0]) && !alive(ours.members[1]) && !alive(daemon[0]); };
    while (!allGone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(allGone());
    for (pid_t const pid : unrelated.members) EXPECT_TRUE(alive(pid)) << pid;
    EXPECT_TRUE(alive(lone[0]));
    end(unrelated.members);
    end(lone);
    marker::remove(w.path);
    EXPECT_FALSE(fs::exists(w.path / marker::fileName));
}

// The marker a setup writes is what a later start reads.
TEST(SetupMarker, WhatIsWrittenIsReadBack) {
    TempDir w;
    std::string const carrying = std::string(launcher::processes::tokenVariable) + "=" + token;
    std::vector<pid_t> const daemon =
        startDetached(w.path, "echo $$ > pids.tmp; mv pids.tmp pids; exec sleep 300", carrying);
    ASSERT_EQ(daemon.size(), 1u);
    marker::Entry const entry{daemon[0], launcher::processes::startTime(daemon[0]), true};
    // Beside it, a process that had ended as the marker was written.
    marker::write(w.path, {launcher::processes::bootId(), token}, {{4194000, 0, true}, entry});
    // Written by this process, which still runs: nobody else interferes.
    EXPECT_TRUE(marker::stillRunning(w.path).empty());
    // As the next launcher would see it once this one is gone.
    std::string text = readFile(w.path / marker::fileName);
    std::size_t const launcherLine = text.find("launcher ");
    ASSERT_NE(launcherLine, std::string::npos);
    text.replace(launcherLine, text.find('\n', launcherLine) - launcherLine, "launcher 2 1");
    writeFile(w.path / marker::fileName, text);
    marker::Strays const strays = marker::stillRunning(w.path);
    ASSERT_EQ(strays.entries.size(), 1u);
    EXPECT_EQ(strays.entries[0], entry);
    EXPECT_EQ(strays.token, token);
    end(daemon);
}

} // namespace
