#pragma once
// The Disc setup page's state and the results of the launcher's file dialogs.
// A dialog answers later, possibly on a thread of the dialog implementation;
// its callback touches only its own BrowseResult, and the frame loop collects
// the result at the start of a frame.
#include "ui/file_browser_state.hpp"

#include "ui/translate.hpp"

#include <SDL3/SDL_dialog.h>

#include <array>
#include <mutex>
#include <string>

namespace launcher {

struct BrowseResult {
    std::mutex mutex;
    std::string path;  // the chosen file; empty after a cancel or a failure
    bool done = false; // finished and not collected yet
    std::string error; // the dialog's error text
};

inline constexpr std::size_t pathCapacity = 4096;

struct SetupForm {
    std::array<char, pathCapacity> discPath{};
    std::array<char, pathCapacity> biosPath{}; // empty: no BIOS argument
    BrowseResult discResult;
    BrowseResult biosResult;
    BrowseResult cheatResult; // the Cheats page's import dialog
    int openDialogs = 0;      // shown and not collected; the content is inert meanwhile
    FileBrowserState browser; // the launcher's own dialog, for the pad

    // Collects a finished disc or BIOS dialog into its path buffer; true
    // when it brought a path.
    bool apply(BrowseResult& result, std::array<char, pathCapacity>& buffer, std::string& notice);

    // Collects a finished cheat-file dialog; the chosen path, or empty.
    std::string takeCheatFile(std::string& notice);
};

inline constexpr char const* pathTooLongNotice = N_("Selected path is too long. Move the disc to a shorter path.");

// The file-dialog callback; userdata is the dialog's BrowseResult. Safe on
// any thread.
void browseCallback(void* userdata, char const* const* filelist, int filter);

} // namespace launcher

namespace launcher {

// Shows the system's open-file dialog that answers into `result`, with the
// launcher window as parent, no default location and one file; counts it
// as open until the frame loop collects the answer. SDL reads `filters`
// until the dialog answers, so they must outlive it.
void showOpenDialog(SetupForm& form, BrowseResult& result, SDL_Window* window, SDL_DialogFileFilter const* filters,
                    int filterCount);

} // namespace launcher
