#include "file_browser_state.hpp"

#include "ui/setup_form.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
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
    for (std::string const& start : {valueFolder, lastChosenFrom, home, std::string("/")}) {
        if (start.empty() || start.front() != '/') continue;
        if (enter(start, start == valueFolder ? valueName : std::string())) break;
    }
    // Reasons met on the way to a folder that opens are no news to the player.
    message.clear();
}

bool FileBrowserState::enter(std::string const& path, std::string const& select) {
    Listing next = listDirectory(path, options);
    if (next.entries.empty() && !next.error.empty()) {
        message = next.error;
        return false;
    }
    message = next.error; // read in part: what is shown, and why not all
    shown = std::move(next);
    selected = 0;
    for (std::size_t i = 0; i < shown.entries.size(); ++i)
        if (!select.empty() && shown.entries[i].name == select) selected = i;
    focusPending = true;
    return true;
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
    if (!enter(parentFolder(shown.folder), from)) cancel();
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
