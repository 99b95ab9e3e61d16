#include "actions/process.hpp"

#include "settings/game_environment.hpp"
#include "settings/settings.hpp"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace launcher {

ChildControl::ChildControl() : wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ChildControl::~ChildControl() {
    if (wakeFd >= 0) ::close(wakeFd);
}

void ChildControl::cancel() {
    requested.store(true);
    if (wakeFd >= 0) {
        std::uint64_t const one = 1;
        // Only fails when the counter is full, which still wakes the waiter.
        [[maybe_unused]] ssize_t const written = ::write(wakeFd, &one, sizeof one);
    }
}

void ChildControl::reset() {
    requested.store(false);
    if (wakeFd >= 0) {
        std::uint64_t drained = 0;
        [[maybe_unused]] ssize_t const read = ::read(wakeFd, &drained, sizeof drained);
    }
}

namespace process_detail {

namespace {

using Clock = std::chrono::steady_clock;

std::string errorText(int error) { return std::generic_category().message(error); }

struct FreeEnvironment {
    void operator()(char** list) const { SDL_free(list); }
};
struct DestroyEnvironment {
    void operator()(SDL_Environment* env) const { SDL_DestroyEnvironment(env); }
};

class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : fd(descriptor) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor const&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

class SpawnSetup {
public:
    SpawnSetup() {
        actionsReady = posix_spawn_file_actions_init(&actions) == 0;
        attributesReady = posix_spawnattr_init(&attributes) == 0;
    }
    ~SpawnSetup() {
        if (actionsReady) posix_spawn_file_actions_destroy(&actions);
        if (attributesReady) posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(SpawnSetup const&) = delete;
    SpawnSetup& operator=(SpawnSetup const&) = delete;

    bool actionsReady = false;
    bool attributesReady = false;
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
};

// Descriptors the launcher opened without close-on-exec (a library's, say)
// are not the child's business; SDL's process API closed them too.
int closeInheritedDescriptors(posix_spawn_file_actions_t& actions, int keep) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return 0;
    int const own = ::dirfd(dir);
    int error = 0;
    while (dirent const* entry = ::readdir(dir)) {
        int const fd = std::atoi(entry->d_name);
        if (fd <= STDERR_FILENO || fd == own || fd == keep) continue;
        int const flags = ::fcntl(fd, F_GETFD);
        if (flags < 0 || (flags & FD_CLOEXEC) != 0) continue;
        error = posix_spawn_file_actions_addclose(&actions, fd);
        if (error != 0) break;
    }
    ::closedir(dir);
    return error;
}

int openPidDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

bool hasExited(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

int msUntil(Clock::time_point deadline) {
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Sleeps until the child has exited (the pid descriptor becomes readable)
// or `ms` have passed. Once it has exited, a plain sleep, as the descriptor
// stays readable.
void waitForExit(int pidFd, pid_t pid, int ms) {
    if (pidFd >= 0 && !hasExited(pid)) {
        pollfd watch{pidFd, POLLIN, 0};
        ::poll(&watch, 1, ms);
    } else {
        ::poll(nullptr, 0, ms);
    }
}

// SIGTERM to the whole group, time for it to end, then SIGKILL to what is
// left. The child is not reaped here: while it is an unreaped zombie its
// pid cannot be given to another process, so the group id stays ours.
void stopGroup(pid_t pid, int pidFd) {
    ::kill(-pid, SIGTERM);
    auto const deadline = Clock::now() + std::chrono::milliseconds(ChildControl::graceMs);
    while (Clock::now() < deadline) {
        if (hasExited(pid) && !groupAlive(pid)) return;
        waitForExit(pidFd, pid, std::min(50, msUntil(deadline)));
    }
    ::kill(-pid, SIGKILL);
    // Killed processes go at once, unless stuck in the kernel; a second
    // at most, so that the action ends whatever happens.
    auto const last = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < last && (!hasExited(pid) || groupAlive(pid))) waitForExit(pidFd, pid, 10);
}

off_t logSize(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_size : 0;
}

// Waits for the child and returns its wait status, or -1 after a cancel.
int waitFor(pid_t pid, int logFd, ChildControl* control) {
    if (control == nullptr) return reap(pid);

    Descriptor const pidFd(openPidDescriptor(pid));
    bool const watchOutput = static_cast<bool>(control->outputGrew);
    off_t reported = logSize(logFd);
    while (true) {
        if (hasExited(pid)) return reap(pid);
        if (control->cancelled()) {
            stopGroup(pid, pidFd.get());
            reap(pid);
            return -1;
        }
        if (watchOutput) {
            off_t const size = logSize(logFd);
            if (size != reported) {
                reported = size;
                control->outputGrew();
            }
        }
        // Without a pid descriptor (an old kernel, a strict sandbox) or an
        // event descriptor, the exit or the cancel is noticed by looking
        // again every 50 ms.
        int timeout = watchOutput ? ChildControl::outputIntervalMs : -1;
        if (pidFd.get() < 0 || control->wakeDescriptor() < 0) timeout = timeout < 0 ? 50 : std::min(timeout, 50);
        pollfd watch[2] = {{control->wakeDescriptor(), POLLIN, 0}, {pidFd.get(), POLLIN, 0}};
        ::poll(watch, pidFd.get() >= 0 ? 2 : 1, timeout);
    }
}

bool crashSignal(int signal) {
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
        return true;
    default:
        return false;
    }
}

// Fixed English names: strsignal's would follow the user's locale and
// capitalise, and the message is one sentence of the launcher's.
char const* signalName(int signal) {
    switch (signal) {
    case SIGHUP:
        return "hangup";
    case SIGINT:
        return "interrupted";
    case SIGQUIT:
        return "quit";
    case SIGILL:
        return "illegal instruction";
    case SIGTRAP:
        return "trace trap";
    case SIGABRT:
        return "aborted";
    case SIGBUS:
        return "bus error";
    case SIGFPE:
        return "arithmetic error";
    case SIGKILL:
        return "killed";
    case SIGUSR1:
        return "user signal 1";
    case SIGSEGV:
        return "segmentation fault";
    case SIGUSR2:
        return "user signal 2";
    case SIGPIPE:
        return "broken pipe";
    case SIGALRM:
        return "alarm clock";
    case SIGTERM:
        return "terminated";
    case SIGXCPU:
        return "processor time limit exceeded";
    case SIGXFSZ:
        return "file size limit exceeded";
    case SIGSYS:
        return "bad system call";
    default:
        return nullptr;
    }
}

} // namespace

std::string signalMessage(int signal, bool game, std::string const& logPath) {
    std::string message = game ? "The game" : "Setup";
    message += crashSignal(signal) ? " crashed (signal " : " was stopped (signal ";
    message += std::to_string(signal);
    if (char const* name = signalName(signal)) message.append(", ").append(name);
    return message + "). See " + logPath;
}

bool groupAlive(int group) {
    DIR* dir = ::opendir("/proc");
    if (dir == nullptr) return ::kill(-group, 0) == 0;
    bool alive = false;
    while (dirent const* entry = ::readdir(dir)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue; // gone meanwhile
        // "pid (name) state ppid pgrp ...": the name may hold anything, so
        // the fields are read after its last parenthesis.
        std::size_t const close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        int processGroup = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &parent, &processGroup) != 3) continue;
        if (processGroup == group && state != 'Z' && state != 'X') {
            alive = true;
            break;
        }
    }
    ::closedir(dir);
    return alive;
}

Result run(std::vector<std::string> const& arguments, std::string const& workspace, Variables const* variables,
           ChildControl* control) {
    std::string const logPath = (std::filesystem::path(workspace) / "launcher-process.log").string();

    Descriptor const log(::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (log.get() < 0) return {-1, "Cannot open launcher-process.log: " + errorText(errno)};
    if (arguments.empty() || arguments.front().empty()) return {-1, "Cannot start process: No program to start"};

    // The environment as SDL keeps it for the process, copied and changed
    // for the game.
    std::unique_ptr<SDL_Environment, DestroyEnvironment> copy;
    SDL_Environment* environment = SDL_GetEnvironment();
    if (variables != nullptr) {
        copy.reset(SDL_CreateEnvironment(true));
        if (!copy) return {-1, std::string("Cannot prepare game environment: ") + SDL_GetError()};
        for (auto const& [name, value] : *variables) {
            if (!SDL_SetEnvironmentVariable(copy.get(), name.c_str(), value.c_str(), true))
                return {-1, "Cannot configure " + name + ": " + SDL_GetError()};
        }
        environment = copy.get();
    }
    std::unique_ptr<char*, FreeEnvironment> const envp(SDL_GetEnvironmentVariables(environment));
    if (!envp) return {-1, std::string("Cannot prepare game environment: ") + SDL_GetError()};

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string const& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnSetup spawn;
    if (!spawn.actionsReady || !spawn.attributesReady) return {-1, "Cannot start process: " + errorText(ENOMEM)};
    // Standard input from nowhere, both outputs to the end of the log, the
    // workspace as working directory; no shell in between, so no path or
    // argument is ever interpreted.
    int error = posix_spawn_file_actions_addopen(&spawn.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (error == 0) error = posix_spawn_file_actions_adddup2(&spawn.actions, log.get(), STDOUT_FILENO);
    if (error == 0) error = posix_spawn_file_actions_adddup2(&spawn.actions, log.get(), STDERR_FILENO);
    if (error == 0) error = posix_spawn_file_actions_addchdir_np(&spawn.actions, workspace.c_str());
    if (error == 0) error = closeInheritedDescriptors(spawn.actions, log.get());
    // Its own process group; and no signal blocked, whatever this thread
    // blocks (the worker keeps SIGTERM for the frame loop).
    sigset_t none;
    sigemptyset(&none);
    if (error == 0) error = posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    if (error == 0) error = posix_spawnattr_setpgroup(&spawn.attributes, 0);
    if (error == 0) error = posix_spawnattr_setsigmask(&spawn.attributes, &none);
    if (error != 0) return {-1, "Cannot start process: " + errorText(error)};

    pid_t pid = 0;
    error = posix_spawnp(&pid, argv[0], &spawn.actions, &spawn.attributes, argv.data(), envp.get());
    if (error != 0) {
        // The working directory is the first thing that can fail in the
        // child; name whichever path was at fault.
        std::error_code ignored;
        bool const inWorkspace = std::filesystem::is_directory(workspace, ignored);
        return {-1, "Cannot start process: " + (inWorkspace ? arguments.front() : workspace) + ": " + errorText(error)};
    }

    int const status = waitFor(pid, log.get(), control);
    if (status == -1 && control != nullptr && control->cancelled()) return {-1, cancelledMessage};
    if (status == -1) return {-1, "Cannot wait for process: " + errorText(errno)};
    if (WIFSIGNALED(status))
        return {128 + WTERMSIG(status), signalMessage(WTERMSIG(status), variables != nullptr, logPath)};
    int const exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (exitCode != 0) return {exitCode, "Process exited with code " + std::to_string(exitCode) + ". See " + logPath};
    return {0, variables != nullptr ? "Game closed. Ready to play." : "Disc setup complete."};
}

} // namespace process_detail

Result run(std::vector<std::string> const& arguments, std::string const& workspace, Settings const* settings,
           std::string const& cheatFile, ChildControl* control) {
    if (settings == nullptr) return process_detail::run(arguments, workspace, nullptr, control);
    auto const environment = gameEnvironment(*settings, cheatFile);
    process_detail::Variables const variables(environment.begin(), environment.end());
    return process_detail::run(arguments, workspace, &variables, control);
}

} // namespace launcher
