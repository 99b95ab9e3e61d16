#pragma once
// Where a Browse button leads. With a mouse and a keyboard on a desktop, the
// system's open-file dialog; for a pad, or in a game-mode session, the
// launcher's own browser, drawn over the page, which a pad drives and which
// fits a handheld's screen. Either answers into the same BrowseResult.
#include "ui/page_context.hpp"
#include "ui/setup_form.hpp"

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_video.h>

#include <string>

namespace launcher {

struct BrowseRequest {
    char const* title = "";    // what the browser's heading asks for
    char const* patterns = ""; // the extensions the browser lists, as "cue;bin"; empty for any file
    std::string currentValue;  // the field's text: the browser starts in its folder
};

// Shows one of the two dialogs for `result` and counts it as open.
void browseForFile(PageContext const& context, SetupForm& form, BrowseResult& result, SDL_Window* window,
                   SDL_DialogFileFilter const* filters, int filterCount, BrowseRequest const& request);

// Every frame, after the launcher's window: the launcher's browser while it
// is open.
void drawFileBrowser(PageContext const& context, SetupForm& form);

// A close request while the launcher's browser is open: it is cancelled
// and its answer collected at once, so that the close goes on. Unlike the
// system's dialog it has no life of its own that would answer later.
void cancelFileBrowser(SetupForm& form, std::string& notice);

// The browser's window; its first line names what is chosen.
inline constexpr char const* fileBrowserTitle = "Choose a file";

} // namespace launcher
