// The real executable, run without a display: every command-line path ends
// before a window could be made, so status and logged text are all there is.
#include <gtest/gtest.h>

#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string output; // stdout and stderr together
};

Outcome runLauncher(std::vector<std::string> const& args) {
    // As if started from a text console: without a session type SDL would
    // still try the default Wayland socket and zenity for the message box.
    std::vector<std::string> env{"XDG_SESSION_TYPE=tty"};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0 ||
            std::strncmp(*e, "XDG_SESSION_TYPE=", 17) == 0)
            continue;
        env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{LAUNCHER_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    int const spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    Outcome outcome;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        outcome.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    if (spawned != 0) return outcome;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return outcome;
}

} // namespace

TEST(LauncherExit, StatusAndLoggedMessage) {
    std::string const usage = "Usage: duskmere-launcher --python PATH --backend PATH --workspace PATH\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output; // exact, or a prefix when `prefixOnly`
        bool prefixOnly;
    };
    Case const cases[] = {
        {{}, 2, usage, false},
        {{"--python", "/usr/bin/python3", "--backend", "b.py"}, 2, usage, false},
        {{"--python", "p", "--backend", "b", "--workspace", ""}, 2, usage, false},
        {{"--python"}, 2, "", false},
        {{"--backend", "b.py", "--python"}, 2, "", false},
        {{"--language", "en"}, 2, "", false},
        {{"--error", "one", "two"}, 2, "", false},
        {{"--python", "p", "--error", "x"}, 2, "", false},
        // No display: the box cannot be shown, and the message still reaches the log.
        {{"--error", "Disc image missing"}, 1, "Disc image missing\nCannot show error dialog: ", true},
        {{"--python", "p", "--backend", "b", "--workspace", "ws"}, 1, "SDL initialization failed: ", true},
    };
    for (auto const& c : cases) {
        std::string shown;
        for (auto const& a : c.args) shown += "[" + a + "]";
        Outcome const o = runLauncher(c.args);
        EXPECT_EQ(o.status, c.status) << shown << "\n" << o.output;
        if (c.prefixOnly) {
            EXPECT_EQ(o.output.substr(0, c.output.size()), c.output) << shown;
        } else {
            EXPECT_EQ(o.output, c.output) << shown;
        }
    }
}
