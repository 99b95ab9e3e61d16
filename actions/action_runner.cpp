#include "actions/action_runner.hpp"

#include "actions/readiness.hpp"
#include "settings/settings_file.hpp"

#include "ui/translate.hpp"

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
        if (i > 0) text += i + 1 == names.size() ? _(" and ") : _(", ");
        text += names[i];
    }
    return text;
}

// Each save is all-or-nothing for its own file; the first that throws ends
// the action, so later stores keep their previous files. Files written before
// it stay written, and the message names them: a player whose disk filled up
// half way learns which of their changes are on disk.
// With a base, each store is merged with what its file holds now before it
// is written, and the result (what the files hold) goes to files.
void saveStores(std::filesystem::path const& workspace, Stores const& stores, Stores const* base,
                std::optional<Stores>& files, Conflicts& conflicts) {
    std::vector<char const*> saved;
    Stores written = stores;
    try {
        if (base) {
            written.settings = saveMerged(workspace, base->settings, stores.settings, &conflicts);
            saved.push_back("settings.toml");
            written.bindings = saveMerged(workspace, base->bindings, stores.bindings, &conflicts);
            saved.push_back("input.ini");
            written.keyboard = saveMerged(workspace, base->keyboard, stores.keyboard, &conflicts);
            saved.push_back("keybinds.ini");
            written.cheats = saveMerged(workspace, base->cheats, stores.cheats, &conflicts);
            files = std::move(written);
            return;
        }
        save(workspace, stores.settings);
        saved.push_back("settings.toml");
        saveBindings(workspace, stores.bindings);
        saved.push_back("input.ini");
        saveKeyboard(workspace, stores.keyboard);
        saved.push_back("keybinds.ini");
        saveCheats(workspace, stores.cheats);
    } catch (std::exception const& error) {
        if (saved.empty()) throw;
        throw std::runtime_error(fillIn(_("Saved %1$s. %2$s"), {listed(saved), error.what()}));
    }
}

// The game may rewrite its files while it runs (a binding changed in its own
// menu); the launcher then shows what they hold. Files it cannot read now keep
// what was saved: the next start reports them.
Stores reloadAfterGame(std::filesystem::path const& workspace, Stores saved) {
    try {
        saved.settings = load(workspace);
    } catch (std::exception const&) {}
    try {
        saved.bindings = loadBindings(workspace);
    } catch (std::exception const&) {}
    try {
        saved.keyboard = loadKeyboard(workspace);
    } catch (std::exception const&) {}
    try {
        if (!saved.cheats.loadFailed) saved.cheats = loadCheats(workspace);
    } catch (std::exception const&) {}
    return saved;
}

// The notice is translated whole when drawn; with lines added it is no longer
// a text of the catalogue, so its first line is translated here.
void withConflicts(Result& result, Conflicts const& conflicts) {
    if (conflicts.empty()) return;
    std::string message = result.message.empty() ? std::string() : translate(result.message.c_str());
    if (!message.empty()) message += '\n';
    result.message = message + conflictNotice(conflicts);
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
                         Keyboard const& keyboard, Cheats const& cheats, std::vector<std::string> arguments,
                         Stores const* base) {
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
        Stores stores;
        std::optional<Stores> base;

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
            std::optional<Stores> files;
            try {
                result = runner->perform(action, arguments, stores, base ? &*base : nullptr, files);
            } catch (std::exception const& error) {
                result = Result{-1, error.what()};
            } catch (...) {
                // The frame loop shows "Action failed" for an empty message.
                result = Result{-1, {}};
            }
            runner->finish(std::move(result), std::move(files));
            runner->notify();
            // SDL keeps per-thread state (its error text) that it frees by
            // itself only on threads it created.
            SDL_CleanupTLS();
        }
    };

    try {
        std::optional<Stores> baseCopy;
        if (base) baseCopy = *base;
        worker = std::thread(Task{this, action, std::move(arguments), Stores{settings, bindings, keyboard, cheats},
                                  std::move(baseCopy)});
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

void ActionRunner::finish(Result result, std::optional<Stores> filesNow) {
    std::lock_guard lock(mutex);
    files = std::move(filesNow);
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
    completion.files = std::move(files);
    files.reset();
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
    std::optional<Stores> ignored;
    return perform(action, arguments, Stores{settings, bindings, keyboard, cheats}, nullptr, ignored);
}

Result ActionRunner::perform(std::string const& action, std::vector<std::string> const& arguments, Stores const& stores,
                             Stores const* base, std::optional<Stores>& filesNow) const {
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
        if (result.status == 0 && !nowReady) result = Result{-1, N_("Setup finished but build is not ready")};
        result.buildReady = nowReady;
        return result;
    }

    if (action == "play") {
        if (!ready(workspacePath)) {
            Result refused{-1, N_("Build is missing or changed")};
            refused.buildReady = false;
            return refused;
        }
        Conflicts conflicts;
        saveStores(workspacePath, stores, base, filesNow, conflicts);
        // The game runs with what was written, which a merge may have changed.
        Stores const& written = filesNow ? *filesNow : stores;
        std::vector<std::string> const command{(workspacePath / "build-release" / "DuskmereGame").string(),
                                               "--no-launcher", "--game", (workspacePath / "game.toml").string()};
        std::string const cheatFile = anyActiveCheat(written.cheats) ? activeCheatsPath : "";
        Result result = run(command, workspace, &written.settings, cheatFile, &gameControl);
        if (filesNow) filesNow = reloadAfterGame(workspacePath, std::move(*filesNow));
        result.saved = true;
        withConflicts(result, conflicts);
        return result;
    }

    Conflicts conflicts;
    saveStores(workspacePath, stores, base, filesNow, conflicts);
    Result result{0, N_("Settings saved")};
    result.saved = true;
    withConflicts(result, conflicts);
    return result;
}

} // namespace launcher
