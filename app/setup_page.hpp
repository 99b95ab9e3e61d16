#pragma once
#include "actions/disc_check_worker.hpp"
#include "ui/page_context.hpp"
#include "ui/setup_form.hpp"

#include <SDL3/SDL_video.h>

#include <optional>
#include <string>
#include <vector>

namespace launcher {

// The disc this build installs from: the page lists it among the accepted
// images, and the disc check holds a named image against it.
inline constexpr AcceptedDisc acceptedDisc{"Duskmere (USA)", "DUSK-04172"};

// The backend's arguments after its workspace: "setup", "--disc" and the
// disc path, then "--bios" and the BIOS path when one is given.
std::vector<std::string> setupArguments(SetupForm const& form);

// Page 5. The backend's arguments in the frame in which "Install game" or
// "Rebuild game" was clicked; nothing otherwise. With `check`, each path the
// player types is looked at, a line under its field says what was found,
// and a disc or BIOS that cannot work keeps the install button disabled.
std::optional<std::vector<std::string>> drawSetupPage(PageContext const& context, SetupForm& form, SDL_Window* window,
                                                      DiscCheckWorker* check = nullptr);

// Asks for a look at the field's path: at once when it was chosen or pasted,
// after a pause when it is being typed.
void requestDiscCheck(DiscCheckWorker& check, DiscField field, char const* path, bool typed);

// Shows the system's open-file dialog for `result`; counts it as open.
void showOpenDialog(SetupForm& form, BrowseResult& result, SDL_Window* window, SDL_DialogFileFilter const* filters,
                    int filterCount);

} // namespace launcher
