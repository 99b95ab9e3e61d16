#pragma once
// Runs one child process (the setup backend or the game) in the workspace,
// appends its merged output to workspace/launcher-process.log and turns the
// outcome into a message for the footer. Blocks for the child's lifetime, so
// it is called on the action runner's worker thread only.
//
// The child leads a process group of its own, so that a setup can be stopped
// whole: a backend that hangs usually hangs in something it started (a
// compiler, a disc reader), and stopping only the backend would leave that
// running with the log still open.
#include "ui/translate.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace launcher {

struct Settings;

struct Result {
    Result() = default;
    Result(int status_, std::string message_) : status(status_), message(std::move(message_)) {}

    int status = -1; // 0 success; the child's exit code; -1 a failure of the launcher
    std::string message;
    // What an action learnt on the way, for the frame loop: the stores were
    // written (a game that then fails does not unsave them), and the build's
    // readiness when the action checked it.
    bool saved = false;
    std::optional<bool> buildReady;
};

// What another thread may do to a child while `run` waits for it.
class ChildControl {
public:
    // How long a cancelled child and everything it started have to end after
    // SIGTERM before the rest is killed.
    static constexpr int graceMs = 5000;
    // The output callback is called at most this often.
    static constexpr int outputIntervalMs = 300;

    ChildControl();
    ~ChildControl();
    ChildControl(ChildControl const&) = delete;
    ChildControl& operator=(ChildControl const&) = delete;

    // Any thread: stop the child and its process group (SIGTERM, then after
    // graceMs SIGKILL to what is left). `run` then reports cancelledMessage.
    void cancel();
    bool cancelled() const { return requested.load(); }
    // Any thread: stop waiting for the child and leave it running (the game,
    // when the launcher is told to end). `run` then reports releasedMessage.
    void release();
    bool released() const { return letGo.load(); }
    // Before the next child; not while one runs.
    void reset();

    // Called on the waiting thread while the child runs, when the log has
    // grown since the last call; null: the output is not watched.
    std::function<void()> outputGrew;

    int wakeDescriptor() const { return wakeFd; }

private:
    std::atomic<bool> requested{false};
    std::atomic<bool> letGo{false};
    int wakeFd = -1;
};

inline constexpr char const* cancelledMessage = N_("Setup cancelled.");
inline constexpr char const* releasedMessage = "The launcher ended; the game runs on.";

// arguments: the program first, then its arguments. workspace: absolute;
// the child's working directory and the folder of the log. settings: null
// for setup (the child inherits the launcher's environment as it is); for
// the game, the record its environment is derived from, with cheatFile.
// control: null when nothing may stop the child (the game is never stopped
// by the launcher). Failures of the child or of the system become results,
// never throws.
Result run(std::vector<std::string> const& arguments, std::string const& workspace, Settings const* settings,
           std::string const& cheatFile, ChildControl* control = nullptr);

namespace process_detail {

using Variables = std::vector<std::pair<std::string, std::string>>;

// run with the game's variables already computed; null variables means the
// inherited environment and the setup's messages.
Result run(std::vector<std::string> const& arguments, std::string const& workspace, Variables const* variables,
           ChildControl* control = nullptr);

// The footer's words for a child ended by `signal`: who (the game or
// setup), crashed or stopped, the number and its name, then the log.
std::string signalMessage(int signal, bool game, std::string const& logPath);

} // namespace process_detail

} // namespace launcher
