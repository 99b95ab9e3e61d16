#pragma once
// The launcher's long work (setup, play, save) on one worker thread, so the
// frame loop never blocks. The frame loop starts an action with copies of
// the stores, reads whether one is running and takes its result exactly once.
#include "actions/process.hpp"
#include "cheats/catalogue.hpp"
#include "input/bindings.hpp"
#include "input/keyboard.hpp"
#include "settings/settings.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace launcher {

class ActionRunner {
public:
    struct Completion {
        std::string actionName;
        int status = -1;
        std::string message;
    };

    ActionRunner(std::string python, std::string backend, std::string workspace);
    // Waits for a running action: its child and its saves are never cut off.
    ~ActionRunner();
    ActionRunner(ActionRunner const&) = delete;
    ActionRunner& operator=(ActionRunner const&) = delete;

    // Copies the stores and returns at once. Must not be called while busy:
    // it would wait for the running action, whose result is then lost.
    void start(std::string const& action, Settings const& settings, Bindings const& bindings, Keyboard const& keyboard,
               Cheats const& cheats, std::vector<std::string> arguments);

    // The finished action's result the first time it is asked, else nothing.
    std::optional<Completion> takeCompletion();

    std::string action() const;

    // Whether an action was started and its completion not taken yet.
    bool isBusy() const;

    // Runs on the worker: "setup", "play", or any other name for "save".
    Result perform(std::string const& action, std::vector<std::string> const& arguments, Settings const& settings,
                   Bindings const& bindings, Keyboard const& keyboard, Cheats const& cheats) const;

    std::string const python;
    std::string const backend;
    std::string const workspace;
    std::filesystem::path const workspacePath;

    // Guards the five members below; no other lock is ever taken under it.
    mutable std::mutex mutex;
    bool busy = false;
    bool finished = false;
    std::string currentAction;
    int status = -1;
    std::string message;

    // Touched by the frame-loop thread only.
    std::thread worker;

private:
    void finish(Result result);
};

} // namespace launcher
