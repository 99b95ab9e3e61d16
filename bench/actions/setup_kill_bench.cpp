// Kills a process running a setup, as a crash or kill -9 of the launcher
// would, many times over, and counts what the setup left running:
//   right after the kill: the backend itself (it should die with the
//     launcher), the backend's own children, a daemon that left the group;
//   after the next start's offer to stop them (the marker): everything.
// Each round: a "launcher" process runs the setup on a worker thread, the
// backend starts a child in its group and a setsid daemon, then the launcher
// is killed. Beside them run the player's own jobs: an orphaned process group
// (its leader gone) and a setsid process; the marker is made to list them too,
// as a stale or planted marker would, and any signal they get is counted.
// Prints the counts and the time the rounds took.
//   bench_actions_setup_kill [ROUNDS]   (default 100)
#include "actions/process.hpp"
#include "actions/setup_marker.hpp"
#include "processes/proc_stat.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    return line[line.rfind(')') + 2] != 'Z';
}

pid_t readPid(fs::path const& file, int waitMs) {
    for (int waited = 0; waited < waitMs; waited += 5) {
        std::ifstream in(file);
        long pid = 0;
        if (in >> pid && pid > 0) return static_cast<pid_t>(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// Alive within `ms`, or gone: the kernel delivers the parent-death signal at
// once, but the process needs a moment to go.
bool stillRunningAfter(pid_t pid, int ms) {
    for (int waited = 0; waited < ms && running(pid); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return running(pid);
}

std::string slurp(fs::path const& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main(int argc, char** argv) {
    int const rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    fs::path const ws = fs::temp_directory_path() / ("setup-kill-" + std::to_string(::getpid()));
    fs::create_directories(ws);
    fs::path const others = ws / "others";
    fs::create_directories(others);
    // The player's jobs: each notes any signal it gets, then goes on.
    std::ofstream(others / "victim.sh") << "echo $$ >> victims\n"
                                           "trap 'echo \"$1 TERM\" >> touched' TERM\n"
                                           "trap 'echo \"$1 INT\" >> touched' INT\n"
                                           "while :; do sleep 0.2; done\n";
    std::string const start = "cd '" + others.string() + "' && ";
    std::system((start + "setsid sh -c 'sh victim.sh g1 & sh victim.sh g2 & echo $$ > group.pid; "
                         "cut -d\" \" -f22 /proc/$$/stat > group.start' >/dev/null 2>&1 </dev/null &")
                    .c_str());
    std::system(
        (start + "setsid sh -c 'echo $$ > lone.pid; exec sh victim.sh lone' >/dev/null 2>&1 </dev/null &").c_str());
    pid_t const otherGroup = readPid(others / "group.pid", 10000);
    pid_t const lone = readPid(others / "lone.pid", 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string const planted = "group " + std::to_string(otherGroup) + " " + slurp(others / "group.start") + "group " +
                                std::to_string(lone) + " " + std::to_string(launcher::processes::startTime(lone)) +
                                "\n";
    std::string const script = "sleep 300 & echo $! > child.pid; "
                               "setsid sh -c 'echo $$ > daemon.pid; exec sleep 300' & "
                               "echo $$ > backend.pid; sleep 300";
    int backends = 0, children = 0, daemons = 0, afterStop = 0, unmarked = 0;
    auto const started = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (char const* file : {"backend.pid", "child.pid", "daemon.pid"}) fs::remove(ws / file);
        pid_t const launcher = ::fork();
        if (launcher == 0) {
            std::thread worker([&] { launcher::process_detail::run({"sh", "-c", script}, ws.string(), nullptr); });
            worker.join();
            ::_exit(0);
        }
        pid_t const backend = readPid(ws / "backend.pid", 10000);
        pid_t const child = readPid(ws / "child.pid", 10000);
        pid_t const daemon = readPid(ws / "daemon.pid", 10000);
        // The launcher notices escaped processes every 100 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ::kill(launcher, SIGKILL);
        ::waitpid(launcher, nullptr, 0);
        backends += stillRunningAfter(backend, 1000);
        children += running(child);
        daemons += running(daemon);
        // A stale or planted marker lists the player's jobs too.
        std::ofstream(ws / launcher::setup_marker::fileName, std::ios::app) << planted;
        // The next start.
        auto const left = launcher::setup_marker::stillRunning(ws);
        if (left.empty() && (running(child) || running(daemon))) ++unmarked;
        launcher::setup_marker::stop(left);
        launcher::setup_marker::remove(ws);
        for (pid_t const pid : {backend, child, daemon}) {
            if (pid != 0 && stillRunningAfter(pid, 500)) {
                ++afterStop;
                ::kill(pid, SIGKILL);
            }
        }
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {}
    }
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("rounds: %d in %.1f s\n", rounds, seconds);
    std::printf("left running right after the kill: backend %d, its child %d, setsid daemon %d\n", backends, children,
                daemons);
    std::printf("rounds whose leftovers the marker did not list: %d\n", unmarked);
    std::printf("left running after the next start stopped the marked ones: %d\n", afterStop);
    int victims = 0, victimsAlive = 0;
    std::istringstream listed(slurp(others / "victims"));
    for (long pid = 0; listed >> pid; ++victims) victimsAlive += running(static_cast<pid_t>(pid));
    std::string const touched = slurp(others / "touched");
    std::printf("unrelated processes (orphaned group of 2, setsid 1): %d of %d alive, signals received: %s\n",
                victimsAlive, victims, touched.empty() ? "none" : touched.c_str());
    std::istringstream again(slurp(others / "victims"));
    for (long pid = 0; again >> pid;) ::kill(static_cast<pid_t>(pid), SIGKILL);
    fs::remove_all(ws);
    return 0;
}
