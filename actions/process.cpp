#include "actions/process.hpp"

#include "actions/process_log.hpp"
#include "actions/setup_marker.hpp"

#include "files/descriptor.hpp"
#include "processes/identity.hpp"
#include "processes/process_tree.hpp"

#include "settings/game_environment.hpp"
#include "settings/settings.hpp"

#include "ui/translate.hpp"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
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

void ChildControl::release() {
    letGo.store(true);
    if (wakeFd >= 0) {
        std::uint64_t const one = 1;
        [[maybe_unused]] ssize_t const written = ::write(wakeFd, &one, sizeof one);
    }
}

void ChildControl::reset() {
    requested.store(false);
    letGo.store(false);
    if (wakeFd >= 0) {
        std::uint64_t drained = 0;
        [[maybe_unused]] ssize_t const read = ::read(wakeFd, &drained, sizeof drained);
    }
}

namespace process_detail {

namespace {

using Clock = std::chrono::steady_clock;
using file_detail::Descriptor;
using processes::Escapees;

std::string errorText(int error) { return std::generic_category().message(error); }

struct FreeEnvironment {
    void operator()(char** list) const { SDL_free(list); }
};
struct DestroyEnvironment {
    void operator()(SDL_Environment* env) const { SDL_DestroyEnvironment(env); }
};

// Descriptors the launcher opened without close-on-exec (a library's, say)
// are not the child's business; SDL's process API closed them too. Listed
// before the fork: the child may only make calls that are safe there.
std::vector<int> inheritedDescriptors(int keep) {
    std::vector<int> found;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return found;
    int const own = ::dirfd(dir);
    while (dirent const* entry = ::readdir(dir)) {
        int const fd = std::atoi(entry->d_name);
        if (fd <= STDERR_FILENO || fd == own || fd == keep) continue;
        int const flags = ::fcntl(fd, F_GETFD);
        if (flags < 0 || (flags & FD_CLOEXEC) != 0) continue;
        found.push_back(fd);
    }
    ::closedir(dir);
    return found;
}

// close_range around `keep`; false where the kernel has none (before 5.9).
// Safe after fork: a plain system call.
bool closeAbove(int last, int keep) {
#ifdef SYS_close_range
    auto const closeRange = [](unsigned first, unsigned end) {
        return first > end || ::syscall(SYS_close_range, first, end, 0) == 0;
    };
    auto const k = static_cast<unsigned>(keep);
    auto const from = static_cast<unsigned>(last + 1);
    if (keep <= last) return closeRange(from, ~0U);
    return closeRange(from, k - 1) && closeRange(k + 1, ~0U);
#else
    (void)last;
    (void)keep;
    return false;
#endif
}

// The program's path as execvp finds it, looked up before the fork.
std::string findProgram(std::string const& name, int& error) {
    error = 0;
    if (name.find('/') != std::string::npos) return name;
    char const* const path = std::getenv("PATH");
    std::string_view folders = path != nullptr && *path != '\0' ? path : "/bin:/usr/bin";
    error = ENOENT;
    while (true) {
        std::size_t const colon = folders.find(':');
        std::string_view const folder = folders.substr(0, colon);
        std::string const candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            if (::access(candidate.c_str(), X_OK) == 0) {
                error = 0;
                return candidate;
            }
            error = EACCES;
        }
        if (colon == std::string_view::npos) break;
        folders.remove_prefix(colon + 1);
    }
    return {};
}

struct Spawned {
    pid_t pid = -1;
    int error = 0;
    bool inWorkspace = true; // false: the working directory was at fault
};

// fork and exec, so that the child can be tied to the launcher before it
// runs anything: between the two only calls that are safe after a fork in
// a threaded process. A setup child gets SIGKILL when the launcher's
// waiting thread ends (the launcher killed, or crashed); the game does not,
// as it outlives a launcher that is told to end.
Spawned spawnChild(std::string const& program, char* const* argv, char* const* envp, int logFd,
                   std::string const& workspace, std::vector<int> const& inherited, bool dieWithLauncher) {
    Spawned spawned;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        spawned.error = errno;
        return spawned;
    }
    pid_t const parent = ::getpid();
    pid_t const pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        auto const fail = [&](int stage, int error) {
            int const message[2] = {stage, error};
            [[maybe_unused]] ssize_t const sent = ::write(report[1], message, sizeof message);
            ::_exit(127);
        };
        // Its own process group, so that a setup is stopped whole.
        if (::setpgid(0, 0) != 0) fail(0, errno);
        if (dieWithLauncher) {
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail(0, errno);
            // The launcher died before the request took hold.
            if (::getppid() != parent) ::_exit(127);
        }
        int const nothing = ::open("/dev/null", O_RDONLY);
        if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0) fail(0, errno);
        if (nothing != STDIN_FILENO) ::close(nothing);
        if (::dup2(logFd, STDOUT_FILENO) < 0 || ::dup2(logFd, STDERR_FILENO) < 0) fail(0, errno);
        if (::chdir(workspace.c_str()) != 0) fail(1, errno);
        if (logFd > STDERR_FILENO) ::close(logFd);
        // Everything above the three standard streams goes, except the pipe
        // that reports a failed exec (close-on-exec itself): a descriptor
        // another thread opened after the list was made, or without
        // close-on-exec, would otherwise leak into the child. The list is
        // for kernels without close_range.
        if (!closeAbove(STDERR_FILENO, report[1]))
            for (int const fd : inherited) ::close(fd);
        // No signal blocked, whatever this thread blocks (the worker keeps
        // SIGTERM for the frame loop).
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program.c_str(), argv, envp);
        fail(0, errno);
    }
    ::close(report[1]);
    if (pid < 0) {
        spawned.error = errno;
        ::close(report[0]);
        return spawned;
    }
    ::setpgid(pid, pid); // also here, so the group exists before any signal is sent to it
    int message[2] = {0, 0};
    ssize_t got = 0;
    while ((got = ::read(report[0], message, sizeof message)) < 0 && errno == EINTR) {}
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof message)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        spawned.error = message[1];
        spawned.inWorkspace = message[0] == 0;
        return spawned;
    }
    spawned.pid = pid;
    return spawned;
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

// How often a waiting run looks at the log's size (for the cap and the
// progress display) and reaps what a setup left.
constexpr int checkMs = 100;

// The marker for the next launcher, should this one die: the group and the
// escapees.
void mark(std::filesystem::path const& workspace, setup_marker::Identity const& identity, Escapees const& escapees,
          std::set<pid_t> const& escaped) {
    pid_t const child = escapees.child();
    std::vector<setup_marker::Entry> entries{{child, processes::startTime(child), true}};
    for (pid_t const pid : escaped) {
        // Ended meanwhile (a zombie not yet reaped): nothing to note.
        if (std::uint64_t const started = processes::startTime(pid); started != 0)
            entries.push_back({pid, started, true});
    }
    setup_marker::write(workspace, identity, entries);
}

// SIGTERM to the whole group and what escaped it, time to end, then SIGKILL
// to what is left. The child is not reaped here: while it is an unreaped
// zombie its pid cannot be given to another process, so the group id stays
// ours. An escapee that is killed leaves its own children to the launcher,
// so each round looks again.
void stopGroup(pid_t pid, int pidFd, Escapees const* escapees, int logFd, std::filesystem::path const& workspace) {
    auto const left = [&] {
        if (escapees != nullptr) escapees->reapEnded();
        return !hasExited(pid) || processes::groupAlive(pid) || (escapees != nullptr && !escapees->now().empty());
    };
    ::kill(-pid, SIGTERM);
    if (escapees != nullptr) escapees->signal(SIGTERM);
    auto const deadline = Clock::now() + std::chrono::milliseconds(ChildControl::graceMs);
    while (Clock::now() < deadline) {
        if (!left()) return;
        waitForExit(pidFd, pid, std::min(50, msUntil(deadline)));
        if (escapees != nullptr) escapees->signal(SIGTERM);
        // A child may flood while it takes its time to end.
        process_log::rotateIfFull(logFd, workspace, process_log::cap, process_log::Older::inBackground);
    }
    // Killed processes go at once, unless stuck in the kernel; a second
    // at most, so that the action ends whatever happens.
    auto const last = Clock::now() + std::chrono::seconds(1);
    do {
        ::kill(-pid, SIGKILL);
        if (escapees != nullptr) escapees->signal(SIGKILL);
        waitForExit(pidFd, pid, 10);
    } while (Clock::now() < last && left());
}

off_t logSize(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_size : 0;
}

// Waits for the child and returns its wait status, -1 after a cancel, or -2
// when the child was let go (it runs on, unwatched).
// Meanwhile keeps the log under its cap.
// A setup that ends leaves nothing of its own: what is left of its group and
// what escaped it are ended as a cancel would end them, and `leftovers` says
// so.
int waitFor(pid_t pid, int logFd, std::filesystem::path const& workspace, ChildControl* control,
            Escapees const* escapees, setup_marker::Identity const& identity, std::uintmax_t& runStart,
            bool& leftovers) {
    Descriptor const pidFd(processes::openPidfd(pid));
    bool const watchOutput = control != nullptr && static_cast<bool>(control->outputGrew);
    int const wakeFd = control != nullptr ? control->wakeDescriptor() : -1;
    off_t reported = logSize(logFd);
    // Every write to the log wakes the wait, so that a flooding child is cut
    // at the cap at once rather than at the next check.
    Descriptor const written(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (written) ::inotify_add_watch(written.get(), (workspace / processLogName).c_str(), IN_MODIFY | IN_DONT_FOLLOW);
    auto lastCheck = Clock::now() - std::chrono::milliseconds(checkMs);
    std::set<pid_t> marked;
    if (escapees != nullptr) mark(workspace, identity, *escapees, marked);
    while (true) {
        if (hasExited(pid)) {
            // Still unreaped, so the group's number is still ours.
            if (escapees != nullptr && (processes::groupAlive(pid) || !escapees->reapEnded().empty())) {
                leftovers = true;
                stopGroup(pid, pidFd.get(), escapees, logFd, workspace);
            }
            int const status = reap(pid);
            if (escapees != nullptr) escapees->reapAdopted();
            return status;
        }
        if (control != nullptr && control->released()) return -2;
        if (control != nullptr && control->cancelled()) {
            stopGroup(pid, pidFd.get(), escapees, logFd, workspace);
            reap(pid);
            if (escapees != nullptr) escapees->reapAdopted();
            return -1;
        }
        if (process_log::rotateIfFull(logFd, workspace, process_log::cap, process_log::Older::inBackground)) {
            reported = -1;
            runStart = 0;
        }
        // The rest a few times a second, however often the log wakes us.
        int const sinceCheck =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastCheck).count());
        if (sinceCheck >= checkMs) {
            lastCheck = Clock::now();
            if (watchOutput) {
                off_t const size = logSize(logFd);
                if (size != reported) {
                    reported = size;
                    control->outputGrew();
                }
            }
            if (escapees != nullptr) {
                std::set<pid_t> const escaped = escapees->reapEnded();
                if (escaped != marked) {
                    marked = escaped;
                    mark(workspace, identity, *escapees, marked);
                }
            }
        }
        // The exit and a cancel wake the wait at once where the kernel has
        // pid descriptors; without one, the next check notices.
        pollfd watch[3];
        nfds_t count = 0;
        if (wakeFd >= 0) watch[count++] = {wakeFd, POLLIN, 0};
        if (pidFd.get() >= 0) watch[count++] = {pidFd.get(), POLLIN, 0};
        if (written) watch[count++] = {written.get(), POLLIN, 0};
        int const longest = pidFd.get() >= 0 ? checkMs : std::min(checkMs, 50);
        auto const sinceLast = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastCheck).count();
        int const untilCheck = static_cast<int>(std::clamp<long long>(checkMs - sinceLast, 1, checkMs));
        ::poll(watch, count, std::min(longest, untilCheck));
        if (written) {
            char events[4096];
            while (::read(written.get(), events, sizeof events) > 0) {}
        }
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
        return N_("hangup");
    case SIGINT:
        return N_("interrupted");
    case SIGQUIT:
        return N_("quit");
    case SIGILL:
        return N_("illegal instruction");
    case SIGTRAP:
        return N_("trace trap");
    case SIGABRT:
        return N_("aborted");
    case SIGBUS:
        return N_("bus error");
    case SIGFPE:
        return N_("arithmetic error");
    case SIGKILL:
        return N_("killed");
    case SIGUSR1:
        return N_("user signal 1");
    case SIGSEGV:
        return N_("segmentation fault");
    case SIGUSR2:
        return N_("user signal 2");
    case SIGPIPE:
        return N_("broken pipe");
    case SIGALRM:
        return N_("alarm clock");
    case SIGTERM:
        return N_("terminated");
    case SIGXCPU:
        return N_("processor time limit exceeded");
    case SIGXFSZ:
        return N_("file size limit exceeded");
    case SIGSYS:
        return N_("bad system call");
    default:
        return nullptr;
    }
}

} // namespace

std::string signalMessage(int signal, bool game, std::string const& logPath) {
    // Whole sentences, so that each language can put the words in its own order.
    bool const crashed = crashSignal(signal);
    char const* const sentence =
        game ? (crashed ? _("The game crashed (signal %1$s). See %2$s")
                        : _("The game was stopped (signal %1$s). See %2$s"))
             : (crashed ? _("Setup crashed (signal %1$s). See %2$s") : _("Setup was stopped (signal %1$s). See %2$s"));
    std::string number = std::to_string(signal);
    if (char const* name = signalName(signal)) number.append(", ").append(_(name));
    return fillIn(sentence, {number, logPath});
}

Result run(std::vector<std::string> const& arguments, std::string const& workspace, Variables const* variables,
           ChildControl* control) {
    std::string const logPath = (std::filesystem::path(workspace) / "launcher-process.log").string();

    process_log::Opened const opened = process_log::open(workspace);
    if (opened.fd < 0) return {-1, opened.error};
    Descriptor const log(opened.fd);
    // Earlier runs may have left it over the cap.
    process_log::rotateIfFull(log.get(), workspace);
    if (arguments.empty() || arguments.front().empty()) return {-1, N_("Cannot start process: No program to start")};

    // The environment as SDL keeps it for the process, copied and changed
    // for the game.
    std::unique_ptr<SDL_Environment, DestroyEnvironment> copy;
    SDL_Environment* environment = SDL_GetEnvironment();
    bool const setup = variables == nullptr;
    // A setup carries a token of its own in its environment, which what it
    // starts inherits: the proof, for a launcher that finds it running after
    // this one died, that a process is the setup's and not one that was
    // given a recorded number since.
    setup_marker::Identity identity;
    if (setup) {
        identity = {processes::bootId(), processes::newToken()};
        copy.reset(SDL_CreateEnvironment(true));
        if (!copy) return {-1, fillIn(_("Cannot prepare setup environment: %1$s"), {SDL_GetError()})};
        if (!identity.token.empty() &&
            !SDL_SetEnvironmentVariable(copy.get(), processes::tokenVariable, identity.token.c_str(), true))
            return {-1, fillIn(_("Cannot prepare setup environment: %1$s"), {SDL_GetError()})};
        environment = copy.get();
    } else {
        copy.reset(SDL_CreateEnvironment(true));
        if (!copy) return {-1, fillIn(_("Cannot prepare game environment: %1$s"), {SDL_GetError()})};
        for (auto const& [name, value] : *variables) {
            if (!SDL_SetEnvironmentVariable(copy.get(), name.c_str(), value.c_str(), true))
                return {-1, fillIn(_("Cannot configure %1$s: %2$s"), {name, SDL_GetError()})};
        }
        environment = copy.get();
    }
    std::unique_ptr<char*, FreeEnvironment> const envp(SDL_GetEnvironmentVariables(environment));
    if (!envp) return {-1, fillIn(_("Cannot prepare game environment: %1$s"), {SDL_GetError()})};

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string const& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int error = 0;
    std::string const program = findProgram(arguments.front(), error);
    if (error != 0) return {-1, fillIn(_("Cannot start process: %1$s: %2$s"), {arguments.front(), errorText(error)})};
    // While a setup runs, what it leaves behind becomes the launcher's child
    // instead of init's, so that a cancel can end it. Not while the game
    // runs: what the game starts is the game's business.
    if (setup) ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::set<pid_t> before;
    if (setup) before = processes::childrenOf(::getpid());
    std::uintmax_t runStart = static_cast<std::uintmax_t>(logSize(log.get()));
    Spawned const spawned =
        spawnChild(program, argv.data(), envp.get(), log.get(), workspace, inheritedDescriptors(log.get()), setup);
    if (spawned.pid < 0) {
        if (setup) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        // The working directory is the first thing that can fail in the
        // child; name whichever path was at fault.
        return {-1, fillIn(_("Cannot start process: %1$s: %2$s"),
                           {spawned.inWorkspace ? arguments.front() : workspace, errorText(spawned.error)})};
    }
    pid_t const pid = spawned.pid;
    std::optional<Escapees> escapees;
    if (setup) escapees.emplace(std::move(before), pid);

    bool leftovers = false;
    int const status =
        waitFor(pid, log.get(), workspace, control, escapees ? &*escapees : nullptr, identity, runStart, leftovers);
    process_log::settle();
    if (setup) {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        setup_marker::remove(workspace);
    }
    if (status == -2) return {-1, releasedMessage};
    if (status == -1 && control != nullptr && control->cancelled()) return {-1, cancelledMessage};
    if (status == -1) return {-1, fillIn(_("Cannot wait for process: %1$s"), {errorText(errno)})};
    if (WIFSIGNALED(status))
        return {128 + WTERMSIG(status), signalMessage(WTERMSIG(status), variables != nullptr, logPath) +
                                            (leftovers ? std::string("\n") + _(leftoversStoppedNote) : std::string())};
    int const exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (exitCode != 0) {
        std::string message = fillIn(_("Process exited with code %1$s. See %2$s"), {std::to_string(exitCode), logPath});
        // The backend's own reason, which the player would otherwise have
        // to find in the log.
        if (setup) {
            std::string const reason = process_log::lastErrorLine(process_log::tail(log.get(), runStart, 64 * 1024));
            if (!reason.empty()) message += "\n" + reason;
        }
        if (leftovers) message += std::string("\n") + _(leftoversStoppedNote);
        return {exitCode, message};
    }
    if (leftovers) return {0, setupCompleteLeftoversMessage};
    return {0, variables != nullptr ? N_("Game closed. Ready to play.") : N_("Disc setup complete.")};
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
