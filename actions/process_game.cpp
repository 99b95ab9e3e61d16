/*
 * Chooses the child's environment from whether a settings record is given, then leaves the run
 * itself to process_detail::run.
 */
#include "actions/process.hpp"

#include "settings/game_environment.hpp"
#include "settings/settings.hpp"

namespace launcher {

Result run(std::vector<std::string> const& arguments, std::string const& workspace, Settings const* settings,
    std::string const& cheatFile)
{
    // cheatFile goes unused on this path.
    if (settings == nullptr)
        return process_detail::run(arguments, workspace, nullptr);
    auto const environment = gameEnvironment(*settings, cheatFile);
    process_detail::Variables const variables(environment.begin(), environment.end());
    // Points at a local, valid only until this call returns.
    return process_detail::run(arguments, workspace, &variables);
}

} // namespace launcher
