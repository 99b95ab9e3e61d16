/*
 * Reads the arguments as pairs of option and value, and reports through the result's mode which of
 * four outcomes they amount to.
 */
#include "command_line.hpp"

namespace launcher {

CommandLine parseCommandLine(std::vector<std::string> const& arguments) {
    CommandLine result;
    // Matches only as the whole command line; next to other options, --error is unknown to the
    // loop below and makes the result invalid.
    if (arguments.size() == 2 && arguments[0] == "--error") {
        result.mode = CommandLine::Mode::errorDialog;
        result.message = arguments[1];
        return result;
    }
    if (arguments.empty()) {
        result.mode = CommandLine::Mode::usage;
        return result;
    }
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        std::string const& option = arguments[i];
        std::string* target = nullptr;
        if (option == "--python")
            target = &result.python;
        else if (option == "--backend")
            target = &result.backend;
        else if (option == "--workspace")
            target = &result.workspace;
        // With "--python P --backend", i is 2 and i + 1 equals the size 3, so the missing value is
        // caught before it is read.
        if (target == nullptr || i + 1 >= arguments.size()) {
            result.mode = CommandLine::Mode::invalid;
            return result;
        }
        *target = arguments[i + 1]; // a repeated option keeps the later value
    }
    // An option given an empty value counts as left out and leads to usage.
    bool const complete = !result.python.empty() && !result.backend.empty() && !result.workspace.empty();
    result.mode = complete ? CommandLine::Mode::launch : CommandLine::Mode::usage;
    return result;
}

} // namespace launcher
