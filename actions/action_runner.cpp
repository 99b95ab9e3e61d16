#include "actions/action_runner.hpp"

#include "actions/readiness.hpp"
#include "settings/settings_file.hpp"

#include <SDL3/SDL_thread.h>

#include <algorithm>
#include <csignal>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <pthread.h>

namespace launcher {

namespace {

// "a", "a and b", "a, b and c".
std::string listed(std::vector<char const*> const& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// Each save is all-or-nothing for its own file; the first that throws ends
// the action, so later stores keep their previous files. Files written before
// it stay written, and the message names them: a player whose disk filled up
// half way learns which of their changes are on disk.
void saveStores(std::filesystem::path const& workspace, Settings const& settings, Bindings const& bindings,
                Keyboard const& keyboard, Cheats const& cheats) {
    std::vector<char const*> saved;
    try {
        save(workspace, settings);
        saved.push_back("settings.toml");
        saveBindings(workspace, bindings);
        saved.push_back("input.ini");
        saveKeyboard(workspace, keyboard);
        saved.push_back("keybinds.ini");
        saveCheats(workspace, cheats);
    } catch (std::exception const& error) {
        if (saved.empty()) throw;
        throw std::runtime_error("Saved " + listed(saved) + ". " + error.what());
    }
}

bool anyActiveCheat(Cheats const& cheats) {
    return std::any_of(cheats.entries.begin(), cheats.entries.end(),
                       [](CheatEntry const& entry) { return entry.enabled && entry.reason.empty(); });
}

} // namespace

ActionRunner::ActionRunner(std::string pythonPath, std::string backendPath, std::string workspaceDirectory)
    : python(std::move(pythonPath)), backend(std::move(backendPath)), workspace(std::move(workspaceDirectory)),
      workspacePath(workspace) {
    control.outputGrew = [this] { notify(); };
}

ActionRunner::~ActionRunner() {
    if (worker.joinable()) worker.join();
}

void ActionRunner::start(std::string const& action, Settings const& settings, Bindings const& bindings,
                         Keyboard const& keyboard, Cheats const& cheats, std::vector<std::string> arguments) {
    if (worker.joinable()) worker.join();
    control.reset();
    gameControl.reset();
    {
        std::lock_guard lock(mutex);
        busy = true;
        finished = false;
        currentAction = action;
    }

    // The task owns copies of everything it works on: the caller's stores
    // may be edited and drawn while the action runs.
    struct Task {
        ActionRunner* runner;
        std::string action;
        std::vector<std::string> arguments;
        Settings settings;
        Bindings bindings;
        Keyboard keyboard;
        Cheats cheats;

        void operator()() const {
            // SIGTERM and SIGINT are the frame loop's: SDL turns them into a
            // quit event, which only a signal that interrupts the main
            // thread's wait delivers at once.
            sigset_t quitSignals;
            sigemptyset(&quitSignals);
            sigaddset(&quitSignals, SIGTERM);
            sigaddset(&quitSignals, SIGINT);
            sigaddset(&quitSignals, SIGHUP);
            pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

            Result result;
            try {
                result = runner->perform(action, arguments, settings, bindings, keyboard, cheats);
            } catch (std::exception const& error) {
                result = Result{-1, error.what()};
            } catch (...) {
                // The frame loop shows "Action failed" for an empty message.
                result = Result{-1, {}};
            }
            runner->finish(std::move(result));
            runner->notify();
            // SDL keeps per-thread state (its error text) that it frees by
            // itself only on threads it created.
            SDL_CleanupTLS();
        }
    };

    try {
        worker = std::thread(Task{this, action, std::move(arguments), settings, bindings, keyboard, cheats});
    } catch (std::exception const& error) {
        // No worker will ever report: deliver the failure now, or the
        // launcher would stay busy for good.
        finish(Result{-1, error.what()});
        notify();
    }
}

void ActionRunner::notify() const {
    if (wake) wake();
}

bool ActionRunner::cancel() {
    std::lock_guard lock(mutex);
    if (!busy || finished || currentAction != "setup") return false;
    control.cancel();
    return true;
}

bool ActionRunner::letGameRunOn() {
    std::lock_guard lock(mutex);
    if (!busy || finished || currentAction != "play") return false;
    gameControl.release();
    return true;
}

void ActionRunner::finish(Result result) {
    std::lock_guard lock(mutex);
    status = result.status;
    message = std::move(result.message);
    saved = result.saved;
    buildReady = result.buildReady;
    finished = true;
}

std::optional<ActionRunner::Completion> ActionRunner::takeCompletion() {
    std::lock_guard lock(mutex);
    if (!finished) return std::nullopt;
    busy = false;
    finished = false;
    Completion completion{currentAction, status, message};
    completion.saved = saved;
    completion.buildReady = buildReady;
    return completion;
}

std::string ActionRunner::action() const {
    std::lock_guard lock(mutex);
    return currentAction;
}

bool ActionRunner::isBusy() const {
    std::lock_guard lock(mutex);
    return busy;
}

Result ActionRunner::perform(std::string const& action, std::vector<std::string> const& arguments,
                             Settings const& settings, Bindings const& bindings, Keyboard const& keyboard,
                             Cheats const& cheats) const {
    if (action == "setup") {
        std::vector<std::string> command{python, backend, "--workspace", workspace};
        command.insert(command.end(), arguments.begin(), arguments.end());
        // A typed path is taken from the workspace, where the backend runs,
        // and reaches it absolute: none can then be read as an option.
        for (std::size_t i = command.size() - arguments.size(); i + 1 < command.size(); ++i) {
            if (command[i] != "--disc" && command[i] != "--bios") continue;
            std::filesystem::path const given(command[i + 1]);
            if (!given.empty() && given.is_relative()) command[i + 1] = (workspacePath / given).string();
            ++i;
        }
        Result result = run(command, workspace, nullptr, std::string(), &control);
        // Whatever the outcome: a failed or cancelled rebuild may have
        // removed the build that was there. Hashed here, off the frame loop.
        bool const nowReady = ready(workspacePath);
        if (result.status == 0 && !nowReady) result = Result{-1, "Setup finished but build is not ready"};
        result.buildReady = nowReady;
        return result;
    }

    if (action == "play") {
        if (!ready(workspacePath)) {
            Result refused{-1, "Build is missing or changed"};
            refused.buildReady = false;
            return refused;
        }
        saveStores(workspacePath, settings, bindings, keyboard, cheats);
        std::vector<std::string> const command{(workspacePath / "build-release" / "DuskmereGame").string(),
                                               "--no-launcher", "--game", (workspacePath / "game.toml").string()};
        std::string const cheatFile = anyActiveCheat(cheats) ? activeCheatsPath : "";
        Result result = run(command, workspace, &settings, cheatFile, &gameControl);
        result.saved = true;
        return result;
    }

    saveStores(workspacePath, settings, bindings, keyboard, cheats);
    Result result{0, "Settings saved"};
    result.saved = true;
    return result;
}

} // namespace launcher
