#pragma once
#include "ui/page_context.hpp"
#include "ui/setup_form.hpp"

#include <SDL3/SDL_video.h>

#include <optional>
#include <string>
#include <vector>

namespace launcher {

// The backend's arguments after its workspace: "setup", "--disc" and the
// disc path, then "--bios" and the BIOS path when one is given.
std::vector<std::string> setupArguments(SetupForm const& form);

// Page 5. The backend's arguments in the frame in which "Install game" or
// "Rebuild game" was clicked; nothing otherwise.
std::optional<std::vector<std::string>> drawSetupPage(PageContext const& context, SetupForm& form, SDL_Window* window);

// Shows the system's open-file dialog for `result`; counts it as open.
void showOpenDialog(SetupForm& form, BrowseResult& result, SDL_Window* window, SDL_DialogFileFilter const* filters,
                    int filterCount);

} // namespace launcher
