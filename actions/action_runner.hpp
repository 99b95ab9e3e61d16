#pragma once
// The launcher's long work (setup, play, save) on one worker thread, so the
// frame loop never blocks. The frame loop starts an action with copies of
// the stores, reads whether one is running and takes its result exactly once.
#include "actions/process.hpp"
#include "actions/stores.hpp"
#include "cheats/catalogue.hpp"
#include "input/bindings.hpp"
#include "input/keyboard.hpp"
#include "settings/settings.hpp"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace launcher {

class ActionRunner {
public:
    struct Completion {
        Completion() = default;
        Completion(std::string action, int status_, std::string message_)
            : actionName(std::move(action)), status(status_), message(std::move(message_)) {}

        std::string actionName;
        int status = -1;
        std::string message;
        bool saved = false;             // the stores were written
        std::optional<bool> buildReady; // readiness as the action found it
        // The stores as their files held them when the action ended (after a
        // merged save, and after the game exited); empty when unknown.
        std::optional<Stores> files;
    };

    ActionRunner(std::string python, std::string backend, std::string workspace);
    // Waits for a running action: its child and its saves are never cut off.
    ~ActionRunner();
    ActionRunner(ActionRunner const&) = delete;
    ActionRunner& operator=(ActionRunner const&) = delete;

    // Copies the stores and returns at once. Must not be called while busy:
    // it would wait for the running action, whose result is then lost.
    // With base (the stores as this launcher loaded or last saved them), the
    // saves merge with what the files hold now (see Stores' saveMerged) and the
    // completion carries what the files hold afterwards; without it, the copies
    // are written as they are.
    void start(std::string const& action, Settings const& settings, Bindings const& bindings, Keyboard const& keyboard,
               Cheats const& cheats, std::vector<std::string> arguments, Stores const* base = nullptr);

    // The finished action's result the first time it is asked, else nothing.
    std::optional<Completion> takeCompletion();

    std::string action() const;

    // Stops a running setup: its backend and everything it started (a game
    // is never stopped). Returns at once; the setup then completes with
    // "Setup cancelled." within a few seconds. False when no setup runs.
    bool cancel();
    // Stops waiting for a running game and leaves it running, so that the
    // launcher can end at once (told to by a signal); the game, in its own
    // process group, runs on. False when no game runs.
    bool letGameRunOn();
    // Whether the running action was asked to stop.
    bool cancelling() const { return control.cancelled(); }

    // Called on the worker when an action has finished and when a setup's
    // output has grown, so that the frame loop can sleep until then. Set it
    // before the first start.
    std::function<void()> wake;

    // Whether an action was started and its completion not taken yet.
    bool isBusy() const;

    // Runs on the worker: "setup", "play", or any other name for "save".
    Result perform(std::string const& action, std::vector<std::string> const& arguments, Settings const& settings,
                   Bindings const& bindings, Keyboard const& keyboard, Cheats const& cheats) const;
    // The same, merging the saves against base when given and setting
    // filesNow to what the files hold when the action ends.
    Result perform(std::string const& action, std::vector<std::string> const& arguments, Stores const& stores,
                   Stores const* base, std::optional<Stores>& filesNow) const;

    std::string const python;
    std::string const backend;
    std::string const workspace;
    std::filesystem::path const workspacePath;

    // Guards the eight members below; no other lock is ever taken under it.
    mutable std::mutex mutex;
    bool busy = false;
    bool finished = false;
    std::string currentAction;
    int status = -1;
    std::string message;
    bool saved = false;
    std::optional<bool> buildReady;
    std::optional<Stores> files;

    // Touched by the frame-loop thread only.
    std::thread worker;

private:
    void finish(Result result, std::optional<Stores> filesNow = std::nullopt);
    void notify() const;

    // Shared with the worker; thread-safe by itself.
    mutable ChildControl control;
    mutable ChildControl gameControl; // never cancelled, only let go
};

} // namespace launcher
