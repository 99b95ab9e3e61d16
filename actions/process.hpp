#pragma once
// Runs one child process (the setup backend or the game) in the workspace,
// appends its merged output to workspace/launcher-process.log and turns the
// outcome into a message for the footer. Blocks for the child's lifetime, so
// it is called on the action runner's worker thread only.
#include <string>
#include <utility>
#include <vector>

namespace launcher {

struct Settings;

struct Result {
    int status = -1; // 0 success; the child's exit code; -1 a failure of the launcher
    std::string message;
};

// arguments: the program first, then its arguments. workspace: absolute;
// the child's working directory and the folder of the log. settings: null
// for setup (the child inherits the launcher's environment as it is); for
// the game, the record its environment is derived from, with cheatFile.
// Failures of the child or of the process API become results, never throws.
Result run(std::vector<std::string> const& arguments, std::string const& workspace, Settings const* settings,
           std::string const& cheatFile);

namespace process_detail {

using Variables = std::vector<std::pair<std::string, std::string>>;

// run with the game's variables already computed; null variables means the
// inherited environment and the setup's success message.
Result run(std::vector<std::string> const& arguments, std::string const& workspace, Variables const* variables);

} // namespace process_detail

} // namespace launcher
