/*
 * Runs a file dialog from request to collected answer. showOpenDialog counts the dialog as open,
 * browseCallback stores its outcome in the BrowseResult, and apply or takeCheatFile picks it up on
 * a later call. The result's mutex guards that handover, with done as the signal; openDialogs lies
 * outside it, so the callback must leave the count alone.
 */
#include "setup_form.hpp"

#include "ui/translate.hpp"

#include <SDL3/SDL_error.h>

#include <cstring>
#include <utility>

namespace launcher {

void browseCallback(void* userdata, char const* const* filelist, int /*filter*/) {
    auto* result = static_cast<BrowseResult*>(userdata);
    std::lock_guard lock(result->mutex);
    result->path.clear();
    result->error.clear();
    if (filelist == nullptr) {
        result->error = SDL_GetError();
        // A failure with no words would look like a cancel to the player.
        if (result->error.empty()) result->error = N_("The file dialog could not be shown.");
    } else if (filelist[0] != nullptr) {
        // Some dialogs answer a cancel with one empty name: the path stays
        // empty, which is how a cancel reads.
        result->path = filelist[0];
    }
    result->done = true;
}

bool SetupForm::apply(BrowseResult& result, std::array<char, pathCapacity>& buffer, std::string& notice) {
    std::lock_guard lock(result.mutex);
    if (!result.done) return false;
    bool taken = false;
    // One byte is kept for the terminator: 4095 characters fit, 4096 give the notice and leave the
    // buffer as it was.
    if (result.path.size() > pathCapacity - 1) {
        notice = pathTooLongNotice;
    } else if (!result.path.empty()) {
        std::memcpy(buffer.data(), result.path.data(), result.path.size());
        buffer[result.path.size()] = '\0';
        taken = true;
    }
    if (!result.error.empty()) {
        notice = result.error;
        result.error.clear();
    }
    // Clearing done makes the next call return early, so each answer lowers the count once,
    // cancels and failures included.
    result.done = false;
    --openDialogs;
    return taken;
}

void showOpenDialog(SetupForm& form, BrowseResult& result, SDL_Window* window, SDL_DialogFileFilter const* filters,
                    int filterCount) {
    ++form.openDialogs;
    SDL_ShowOpenFileDialog(browseCallback, &result, window, filters, filterCount, nullptr, false);
}

std::string SetupForm::takeCheatFile(std::string& notice) {
    std::lock_guard lock(cheatResult.mutex);
    if (!cheatResult.done) return {};
    if (!cheatResult.error.empty()) {
        notice = std::move(cheatResult.error);
        cheatResult.error.clear();
    }
    cheatResult.done = false;
    --openDialogs;
    // Empties the stored path as it is returned; a cancel or failure gives an empty string.
    return std::exchange(cheatResult.path, std::string());
}

} // namespace launcher
