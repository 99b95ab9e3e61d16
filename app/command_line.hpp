#pragma once
// The launcher's command line, read without touching SDL so that every exit
// status and message can be checked on its own.
#include <string>
#include <vector>

namespace launcher {

struct CommandLine {
    enum class Mode {
        errorDialog, // show `message` in a message box and exit
        launch,      // open the launcher with the three paths
        usage,       // log the usage text, exit 2
        invalid,     // exit 2 without a word
    };
    Mode mode = Mode::invalid;
    std::string message; // errorDialog only
    std::string python;
    std::string backend;
    std::string workspace; // as given; main makes it absolute
};

inline constexpr char const* usageText = "Usage: duskmere-launcher --python PATH --backend PATH --workspace PATH";

// `arguments` excludes the program name.
CommandLine parseCommandLine(std::vector<std::string> const& arguments);

} // namespace launcher
