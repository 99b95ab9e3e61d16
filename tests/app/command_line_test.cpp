/*
 * Feeds argument lists to parseCommandLine and checks the mode it settles on, along with the
 * workspace or the error message it carries back. One table covers the modes, and a separate test
 * covers the text of the error dialog.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

using launcher::CommandLine;
using launcher::parseCommandLine;
using Mode = CommandLine::Mode;

TEST(CommandLine, ModesAndValues) {
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        // Compared only in launch and usage rows; the "" in the other rows is a filler that
        // nothing checks.
        char const* workspace;
    };
    // Launch needs all three values non-empty. The last --workspace wins even when it is empty:
    // "w" followed by "" ends in usage with no workspace.
    Case const cases[] = {
        {{}, Mode::usage, ""},
        {{"--error", "Disc missing"}, Mode::errorDialog, ""},
        {{"--error", "a", "b"}, Mode::invalid, ""},
        {{"--error"}, Mode::invalid, ""},
        {{"--python", "p", "--error", "x"}, Mode::invalid, ""},
        {{"--python"}, Mode::invalid, ""},
        {{"--python", "p", "--backend"}, Mode::invalid, ""},
        {{"--verbose", "yes"}, Mode::invalid, ""},
        {{"--python", "p", "--backend", "b"}, Mode::usage, ""},
        {{"--python", "p", "--backend", "b", "--workspace", ""}, Mode::usage, ""},
        {{"--python", "", "--backend", "b", "--workspace", "w"}, Mode::usage, "w"},
        {{"--python", "p", "--backend", "b", "--workspace", "w"}, Mode::launch, "w"},
        {{"--workspace", "first", "--python", "p", "--backend", "b", "--workspace", "second"}, Mode::launch, "second"},
        {{"--workspace", "w", "--python", "p", "--backend", "b", "--workspace", ""}, Mode::usage, ""},
    };
    for (auto const& c : cases) {
        CommandLine const parsed = parseCommandLine(c.args);
        std::string shown;
        // Brackets keep an empty argument visible in a failure: --workspace with "" prints as
        // [--workspace][].
        for (auto const& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(parsed.mode, c.mode) << shown;
        if (c.mode == Mode::launch || c.mode == Mode::usage) {
            EXPECT_EQ(parsed.workspace, c.workspace) << shown;
        }
    }
}

TEST(CommandLine, ErrorDialogKeepsTheMessageVerbatim) {
    auto parsed = parseCommandLine({"--error", "Line one\nLine two --python"});
    EXPECT_EQ(parsed.mode, Mode::errorDialog);
    EXPECT_EQ(parsed.message, "Line one\nLine two --python");
}
