#include "file_browser_state.hpp"

#include "ui/setup_form.hpp"

#include <pwd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace launcher {

namespace {

std::string environmentOr(char const* name, std::string fallback) {
    char const* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? std::string(value) : std::move(fallback);
}

std::string accountField(bool wantHome) {
    passwd const* account = ::getpwuid(::geteuid());
    if (account == nullptr) return {};
    char const* field = wantHome ? account->pw_dir : account->pw_name;
    return field != nullptr ? std::string(field) : std::string();
}

} // namespace

struct FolderReader::Shared {
    mutable std::mutex mutex;
    std::condition_variable finished;
    int live = 0;                // reading threads, hung ones included
    std::uint64_t latest = 0;    // the job whose answer is wanted
    std::optional<Job> waiting;  // the latest job, not started for want of a thread
    std::optional<Outcome> done; // the latest job's answer, not taken yet
    std::string pendingFolder;   // what the latest job reads first
};

FolderReader::FolderReader() : shared(std::make_shared<Shared>()) {}

// Threads still reading own their share of the state and end on their own.
FolderReader::~FolderReader() = default;

namespace {

void readOnThread(std::shared_ptr<FolderReader::Shared> shared, FolderReader::Job job, std::uint64_t id) {
    FolderReader::Outcome outcome;
    for (std::string const& folder : job.folders) {
        outcome.listing = listDirectory(folder, job.options);
        outcome.ok = !(outcome.listing.entries.empty() && !outcome.listing.error.empty());
        if (outcome.ok) break;
    }
    outcome.job = std::move(job);
    std::lock_guard lock(shared->mutex);
    --shared->live;
    if (id == shared->latest) {
        shared->done = std::move(outcome);
        shared->pendingFolder.clear();
    }
    shared->finished.notify_all();
}

} // namespace

void FolderReader::launch() {
    // Under the lock: a job waits while maxReaders threads are reading.
    if (!shared->waiting || shared->live >= maxReaders) return;
    Job job = std::move(*shared->waiting);
    shared->waiting.reset();
    ++shared->live;
    std::thread(readOnThread, shared, std::move(job), shared->latest).detach();
}

void FolderReader::start(Job job, std::chrono::milliseconds patience) {
    std::unique_lock lock(shared->mutex);
    std::uint64_t const id = ++shared->latest;
    shared->done.reset();
    shared->pendingFolder = job.folders.empty() ? std::string() : job.folders.front();
    shared->waiting = std::move(job);
    launch();
    shared->finished.wait_for(lock, patience, [&] { return shared->done.has_value() || shared->latest != id; });
}

std::optional<FolderReader::Outcome> FolderReader::take() {
    std::lock_guard lock(shared->mutex);
    launch();
    std::optional<Outcome> outcome = std::move(shared->done);
    shared->done.reset();
    return outcome;
}

bool FolderReader::pending() const {
    std::lock_guard lock(shared->mutex);
    return !shared->pendingFolder.empty();
}

std::string FolderReader::pendingFolder() const {
    std::lock_guard lock(shared->mutex);
    return shared->pendingFolder;
}

void FileBrowserState::open(BrowseResult& result, std::string title, std::string const& patterns,
                            std::string const& currentValue) {
    target = &result;
    heading = std::move(title);
    options.extensions = splitPatterns(patterns);
    options.showAll = showAll;
    message.clear();
    if (home.empty()) home = environmentOr("HOME", accountField(true));
    if (user.empty()) user = environmentOr("USER", accountField(false));
    jumps = browserPlaces(home, user, currentValue, lastChosenFrom);

    std::string const valueFolder =
        !currentValue.empty() && currentValue.front() == '/' ? parentFolder(currentValue) : std::string();
    std::string const valueName =
        valueFolder.empty() ? std::string() : currentValue.substr(currentValue.find_last_of('/') + 1);
    shown = Listing{};
    std::vector<std::string> starts;
    for (std::string const& start : {valueFolder, lastChosenFrom, home, std::string("/")})
        if (!start.empty() && start.front() == '/') starts.push_back(start);
    // The field's file is selected only in its own folder.
    read(std::move(starts), valueName, false);
    // Reasons met on the way to a folder that opens are no news to the player.
    message.clear();
}

bool FileBrowserState::enter(std::string const& path, std::string const& select) { return read({path}, select, false); }

bool FileBrowserState::read(std::vector<std::string> folders, std::string const& select, bool cancelOnFailure) {
    FolderReader::Job job;
    job.folders = std::move(folders);
    job.options = options;
    job.select = select;
    job.cancelOnFailure = cancelOnFailure;
    reader.start(std::move(job), patience);
    auto outcome = reader.take();
    if (!outcome) return true; // still reading
    bool const ok = outcome->ok;
    show(std::move(*outcome));
    return ok;
}

void FileBrowserState::poll() {
    if (auto outcome = reader.take()) show(std::move(*outcome));
}

void FileBrowserState::show(FolderReader::Outcome&& outcome) {
    if (!outcome.ok) {
        message = outcome.listing.error;
        if (outcome.job.cancelOnFailure) cancel();
        return;
    }
    message = outcome.listing.error; // read in part: what is shown, and why not all
    shown = std::move(outcome.listing);
    selected = 0;
    // Only the folder asked for first holds the entry to select.
    bool const first = !outcome.job.folders.empty() && shown.folder == outcome.job.folders.front();
    for (std::size_t i = 0; i < shown.entries.size(); ++i)
        if (first && !outcome.job.select.empty() && shown.entries[i].name == outcome.job.select) selected = i;
    focusPending = true;
}

void FileBrowserState::activate(std::size_t index) {
    if (index >= shown.entries.size()) return;
    DirectoryEntry const& entry = shown.entries[index];
    selected = index;
    if (!entry.problem.empty()) {
        message = entry.name + ": " + entry.problem;
        return;
    }
    std::string const path = joinPath(shown.folder, entry.name);
    if (entry.kind == EntryKind::folder) {
        enter(path);
        return;
    }
    lastChosenFrom = shown.folder;
    deliver(path.c_str());
}

void FileBrowserState::goUp() {
    if (shown.folder.empty() || shown.folder == "/") {
        cancel();
        return;
    }
    std::string const from = shown.folder.substr(shown.folder.find_last_of('/') + 1);
    // A folder above that cannot be read would leave B doing nothing, with
    // no way out by pad: B leaves the browser then.
    read({parentFolder(shown.folder)}, from, true);
}

void FileBrowserState::setShowAll(bool all) {
    if (all == showAll) return;
    showAll = all;
    options.showAll = all;
    std::string const keep = selected < shown.entries.size() ? shown.entries[selected].name : std::string();
    enter(shown.folder, keep);
}

void FileBrowserState::cancel() { deliver(nullptr); }

void FileBrowserState::deliver(char const* path) {
    if (target == nullptr) return;
    // What the system dialog hands its callback: one name, or an empty list
    // for a cancel.
    char const* const chosen[] = {path, nullptr};
    browseCallback(target, chosen, 0);
    target = nullptr;
    message.clear();
}

} // namespace launcher
