#include "actions/action_runner.hpp"

#include "actions/readiness.hpp"
#include "settings/settings_file.hpp"

#include <SDL3/SDL_thread.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
      workspacePath(workspace) {}

ActionRunner::~ActionRunner() {
    if (worker.joinable()) worker.join();
}

void ActionRunner::start(std::string const& action, Settings const& settings, Bindings const& bindings,
                         Keyboard const& keyboard, Cheats const& cheats, std::vector<std::string> arguments) {
    if (worker.joinable()) worker.join();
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
    }
}

void ActionRunner::finish(Result result) {
    std::lock_guard lock(mutex);
    status = result.status;
    message = std::move(result.message);
    finished = true;
}

std::optional<ActionRunner::Completion> ActionRunner::takeCompletion() {
    std::lock_guard lock(mutex);
    if (!finished) return std::nullopt;
    busy = false;
    finished = false;
    return Completion{currentAction, status, message};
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
        Result result = run(command, workspace, nullptr, std::string());
        if (result.status == 0 && !ready(workspacePath)) return Result{-1, "Setup finished but build is not ready"};
        return result;
    }

    if (action == "play") {
        if (!ready(workspacePath)) return Result{-1, "Build is missing or changed"};
        saveStores(workspacePath, settings, bindings, keyboard, cheats);
        std::vector<std::string> const command{(workspacePath / "build-release" / "DuskmereGame").string(),
                                               "--no-launcher", "--game", (workspacePath / "game.toml").string()};
        std::string const cheatFile = anyActiveCheat(cheats) ? activeCheatsPath : "";
        return run(command, workspace, &settings, cheatFile);
    }

    saveStores(workspacePath, settings, bindings, keyboard, cheats);
    return Result{0, "Settings saved"};
}

} // namespace launcher
