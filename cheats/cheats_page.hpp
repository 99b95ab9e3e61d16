#pragma once
// The Cheats page: ticks and values of the catalogue, the import of a cheat
// file through the open-file dialog, and the way back to the built-in cheats.
// Kept out of the catalogue's library so that the data code stays free of
// ImGui.
#include "catalogue.hpp"
#include "ui/page_context.hpp"
#include "ui/setup_form.hpp"

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_video.h>

#include <filesystem>
#include <string>

namespace launcher {

// Page 4. Edits `cheats` in place; "Use built-in cheats" replaces it, or puts
// its failure into `notice`. The chosen file comes back through
// form.cheatResult and is imported by the frame loop, not here. Sets dirty
// when the store changes and never clears it.
void drawCheatsPage(PageContext const& context, Cheats& cheats, SetupForm& form, SDL_Window* window,
                    std::filesystem::path const& workspace, std::string& notice, bool& dirty);

} // namespace launcher
