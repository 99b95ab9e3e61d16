/*
 * Starts real child processes through launcher::process_detail::run and checks the returned status
 * and message as well as what is left on disk. The fixture gives a test its own workspace, where
 * the output goes to launcher-process.log and child.sh leaves its environment in child-environ.
 * Tests that cancel in mid-run pass a ChildControl and call cancel from a second thread once pid
 * files show that the processes exist. The ProcessLog tests call the log functions directly, with
 * no child.
 */
#include "actions/process.hpp"
#include "actions/process_log.hpp"
#include "processes/process_tree.hpp"

#include "environment.hpp"
#include "temp_dir.hpp"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using actions_test::launcherEnvironment;
using actions_test::parseEnviron;

using actions_test::readFile;
using actions_test::TempDir;
using actions_test::writeFile;
using launcher::process_detail::Variables;

// The tests rely on this script as follows: its first argument picks the ending, an exit code or a
// signal such as signal:SEGV, and plain signal means SIGTERM. Further arguments come out as arg:
// lines, followed by cwd, a line on standard error and done.
std::string const child = ACTIONS_FIXTURES "/child.sh";

class Process : public ::testing::Test {
protected:
    std::string ws() const { return workspace.path.string(); }
    std::string logPath() const { return (workspace.path / "launcher-process.log").string(); }
    std::string log() const { return readFile(workspace.path / "launcher-process.log"); }
    std::map<std::string, std::string> childEnvironment() const {
        return parseEnviron(readFile(workspace.path / "child-environ"));
    }
    TempDir workspace;
};

TEST_F(Process, ExitStatusesAndMessages) {
    Variables const game{{"DUSKMERE_VOLUME", "50"}};
    struct Case {
        char const* code;
        Variables const* variables;
        int status;
        std::string message;
    };
    // The variables pointer decides the wording: null means a setup, otherwise it is a game,
    // though both start the same script. A signal gives 128 plus its number, so SIGTERM is 143 and
    // SIGSEGV 139, while a plain exit with 255 must still read as an exit code.
    Case const cases[] = {
        {"0", nullptr, 0, "Disc setup complete."},
        {"0", &game, 0, "Game closed. Ready to play."},
        {"3", nullptr, 3, "Process exited with code 3. See " + logPath()},
        {"3", &game, 3, "Process exited with code 3. See " + logPath()},
        {"255", nullptr, 255, "Process exited with code 255. See " + logPath()},
        // A signal is no exit code: said in words, with its number for a bug report.
        {"signal", &game, 128 + 15, "The game was stopped (signal 15, terminated). See " + logPath()},
        {"signal:SEGV", &game, 128 + 11, "The game crashed (signal 11, segmentation fault). See " + logPath()},
        {"signal:HUP", &game, 128 + 1, "The game was stopped (signal 1, hangup). See " + logPath()},
        {"signal:ABRT", nullptr, 128 + 6, "Setup crashed (signal 6, aborted). See " + logPath()},
    };
    for (auto const& c : cases) {
        launcher::Result const result = launcher::process_detail::run({child, c.code}, ws(), c.variables);
        EXPECT_EQ(result.status, c.status) << "exit " << c.code;
        EXPECT_EQ(result.message, c.message) << "exit " << c.code;
    }
}

TEST_F(Process, OutputIsAppendedWithStandardErrorMerged) {
    writeFile(workspace.path / "launcher-process.log", "earlier run\n");
    ASSERT_EQ(launcher::process_detail::run({child, "0", "first"}, ws(), nullptr).status, 0);
    ASSERT_EQ(launcher::process_detail::run({child, "3", "second"}, ws(), nullptr).status, 3);

    // The whole log is compared, so order counts: the line from standard error must stand between
    // cwd and done, as it was written. The earlier text on top shows that a run appends and does
    // not truncate.
    std::string const run = "cwd: " + ws() + "\nerr: standard error\ndone\n";
    EXPECT_EQ(log(), "earlier run\narg: first\n" + run + "arg: second\n" + run);
}

// Paths and arguments are data: quotes, blanks, '$', ';' and the like reach
// the child unchanged and are never run as commands.
TEST_F(Process, WorkingDirectoryIsTheWorkspaceWhateverItsName) {
    std::filesystem::path const odd = workspace.path / "it's a \"dir\" $(touch pwned); `touch pwned` & -x";
    std::filesystem::create_directory(odd);
    // A shell would change several of these: the star would expand, the blank would split a word,
    // the quotes would vanish and the last could end it with 9. Status 0 and the literal log lines
    // rule that out.
    std::vector<std::string> const arguments{child, "0", "$(touch pwned)", "a b", "", "'quoted'", "--",
                                             "-",   "*", "\\n;exit 9"};

    launcher::Result const result = launcher::process_detail::run(arguments, odd.string(), nullptr);
    EXPECT_EQ(result.status, 0) << result.message;

    std::string expected;
    for (std::size_t i = 2; i < arguments.size(); ++i) expected += "arg: " + arguments[i] + "\n";
    expected += "cwd: " + odd.string() + "\nerr: standard error\ndone\n";
    EXPECT_EQ(readFile(odd / "launcher-process.log"), expected);
    EXPECT_TRUE(std::filesystem::exists(odd / "child-environ"));
    EXPECT_FALSE(std::filesystem::exists(odd / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(workspace.path / "pwned"));
}

TEST_F(Process, ARelativeProgramIsFoundFromTheWorkspace) {
    std::filesystem::create_directories(workspace.path / "build-release");
    std::filesystem::copy_file(child, workspace.path / "build-release" / "game.sh");
    launcher::Result const result = launcher::process_detail::run({"build-release/game.sh", "0"}, ws(), nullptr);
    EXPECT_EQ(result.status, 0) << result.message;
    EXPECT_NE(log().find("cwd: " + ws() + "\n"), std::string::npos);
}

TEST_F(Process, ProgramsAreLookedUpInPath) {
    launcher::Result const result = launcher::process_detail::run({"sh", "-c", "echo from-path"}, ws(), nullptr);
    EXPECT_EQ(result.status, 0) << result.message;
    EXPECT_EQ(log(), "from-path\n");
}

// Changing into the workspace must not leave PWD or OLDPWD behind, whether
// the launcher had them or not.
TEST_F(Process, WithoutVariablesTheChildSeesTheLauncherEnvironment) {
    SDL_setenv_unsafe("DUSKMERE_VOLUME", "inherited", 1);
    struct Case {
        char const* what;
        char const* pwd;
        char const* oldPwd;
    };
    Case const cases[] = {
        {"no PWD or OLDPWD", nullptr, nullptr},
        {"both given", "/somewhere else", "/before $HOME"},
        {"only PWD", "/x", nullptr},
    };
    for (auto const& c : cases) {
        if (c.pwd != nullptr)
            SDL_setenv_unsafe("PWD", c.pwd, 1);
        else
            SDL_unsetenv_unsafe("PWD");
        if (c.oldPwd != nullptr)
            SDL_setenv_unsafe("OLDPWD", c.oldPwd, 1);
        else
            SDL_unsetenv_unsafe("OLDPWD");
        ASSERT_EQ(launcher::process_detail::run({child, "0"}, ws(), nullptr).status, 0);
        auto const seen = childEnvironment();
        EXPECT_EQ(seen, launcherEnvironment()) << c.what;
        EXPECT_EQ(seen.at("DUSKMERE_VOLUME"), "inherited");
    }
    SDL_unsetenv_unsafe("DUSKMERE_VOLUME");
}

TEST_F(Process, VariablesAreAddedToACopyAndReplaceInheritedOnes) {
    SDL_setenv_unsafe("DUSKMERE_VOLUME", "inherited", 1);
    Variables const variables{{"DUSKMERE_VOLUME", "42"}, {"DUSKMERE_CHEATS_FILE", ""}, {"PSX_VSYNC", "1"}};
    ASSERT_EQ(launcher::process_detail::run({child, "0"}, ws(), &variables).status, 0);

    auto expected = launcherEnvironment();
    for (auto const& [name, value] : variables) expected[name] = value;
    EXPECT_EQ(childEnvironment(), expected);
    char const* const own = SDL_getenv("DUSKMERE_VOLUME");
    EXPECT_STREQ(own, "inherited") << "the launcher's own environment is left alone";
    SDL_unsetenv_unsafe("DUSKMERE_VOLUME");
}

TEST_F(Process, AVariableThatCannotBeSetStopsTheRun) {
    // An equals sign ends the name in an environment entry, so BAD=NAME cannot be a name. The
    // message must name it and not the entry after it, so the run stops at the first failure in
    // list order.
    Variables const variables{{"DUSKMERE_VOLUME", "1"}, {"BAD=NAME", "x"}, {"", "y"}};
    launcher::Result const result = launcher::process_detail::run({child, "0"}, ws(), &variables);
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.message.rfind("Cannot configure BAD=NAME: ", 0), 0u) << result.message;
    EXPECT_GT(result.message.size(), std::string("Cannot configure BAD=NAME: ").size());
    EXPECT_FALSE(std::filesystem::exists(workspace.path / "child-environ"));
}

TEST_F(Process, FailuresOfTheLauncher) {
    writeFile(workspace.path / "not-executable.sh", "#!/bin/sh\nexit 0\n");
    std::filesystem::create_directory(workspace.path / "a-directory");
    std::string const missingWorkspace = (workspace.path / "missing").string();

    struct Case {
        char const* what;
        std::vector<std::string> arguments;
        std::string directory;
        char const* prefix;
    };
    // Failures before a child runs give -1, which neither an exit code nor 128 plus a signal
    // number can be. The prefix tells the step that failed: without a workspace the log cannot be
    // opened, and that is reported although the program itself exists.
    Case const cases[] = {
        {"missing program", {ws() + "/no-such-program"}, ws(), "Cannot start process: "},
        {"program not in PATH", {"duskmere-no-such-program"}, ws(), "Cannot start process: "},
        {"not executable", {ws() + "/not-executable.sh"}, ws(), "Cannot start process: "},
        {"a directory", {ws() + "/a-directory"}, ws(), "Cannot start process: "},
        {"no arguments", {}, ws(), "Cannot start process: "},
        {"missing workspace", {child, "0"}, missingWorkspace, "Cannot open launcher-process.log: "},
    };
    for (auto const& c : cases) {
        launcher::Result const result = launcher::process_detail::run(c.arguments, c.directory, nullptr);
        EXPECT_EQ(result.status, -1) << c.what;
        EXPECT_EQ(result.message.rfind(c.prefix, 0), 0u) << c.what << ": " << result.message;
        EXPECT_GT(result.message.size(), std::string(c.prefix).size()) << c.what << ": SDL's text is missing";
    }
    EXPECT_FALSE(std::filesystem::exists(missingWorkspace));
}

TEST_F(Process, ALogThatIsADirectoryCannotBeOpened) {
    std::filesystem::create_directory(workspace.path / "launcher-process.log");
    launcher::Result const result = launcher::process_detail::run({child, "0"}, ws(), nullptr);
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.message.rfind("Cannot open launcher-process.log: ", 0), 0u) << result.message;
}

// The log stream, the process and its pipes are released on every path; a
// leaked descriptor would pile up over a long session of setups and games.
TEST_F(Process, EveryPathReleasesItsFileDescriptors) {
    // Listing the directory opens a descriptor that is counted too. It is part of both counts, so
    // the comparison holds.
    auto const openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    Variables const bad{{"BAD=NAME", "x"}};
    Variables const good{{"DUSKMERE_VOLUME", "1"}};
    // A run before the baseline lets anything opened once and kept be counted in before. After ten
    // rounds, one descriptor lost on a single path would show as 10. The five calls end
    // differently: success, a non-zero exit, a bad variable, a missing program and a log that
    // cannot be opened.
    launcher::process_detail::run({child, "0"}, ws(), nullptr);
    auto const before = openDescriptors();
    for (int round = 0; round < 10; ++round) {
        launcher::process_detail::run({child, "0"}, ws(), &good);
        launcher::process_detail::run({child, "3"}, ws(), nullptr);
        launcher::process_detail::run({child, "0"}, ws(), &bad);
        launcher::process_detail::run({ws() + "/missing"}, ws(), nullptr);
        launcher::process_detail::run({child, "0"}, ws() + "/missing", nullptr);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// A process that is gone, or a zombie nobody reaped: either way it runs no more.
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The state letter follows the program name, which stands in parentheses and may itself
    // contain them. Searching from the right finds the real end: in "12 (a) b) Z 1" the last
    // parenthesis is followed by a blank and Z, so adding 2 lands on the state.
    return line[line.rfind(')') + 2] == 'Z';
}

// Gives up waiting after 30 seconds, so a child that never starts cannot hang the test. The number
// must be in place as soon as the file exists, because std::stol throws when it finds none.
pid_t waitForPid(std::filesystem::path const& file) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return static_cast<pid_t>(std::stol(readFile(file)));
}

// A hung backend is stopped with everything it started: first asked with
// SIGTERM, killed after the grace time when it does not listen.
TEST_F(Process, ACancelledChildEndsWithItsWholeGroup) {
    struct Case {
        char const* mode;
        double atLeast, atMost; // seconds from the cancel to the result
    };
    std::string const stubborn = ACTIONS_FIXTURES "/stubborn.sh";
    // The limits tell the two endings apart. The obeying backend must be done within 2 seconds, so
    // the grace time is not waited out for it. The ignoring one must last at least 5 seconds, its
    // full grace, and at most 6, which leaves one for the kill and the clean-up.
    for (Case const& c : {Case{"obey", 0.0, 2.0}, Case{"ignore", 5.0, 6.0}}) {
        SCOPED_TRACE(c.mode);
        // Files left by the obey round would make waitForPid return at once in the ignore round,
        // with the old numbers and a cancel before the new backend is up.
        for (char const* file : {"backend-pid", "grandchild-pid"}) std::filesystem::remove(workspace.path / file);
        launcher::ChildControl control;
        std::chrono::steady_clock::time_point cancelledAt;
        pid_t backend = 0;
        pid_t grandchild = 0;
        // run blocks this thread until the child has ended, so the cancel has to come from
        // another. Waiting for both files first makes sure that the grandchild exists when it
        // arrives.
        std::thread canceller([&] {
            backend = waitForPid(workspace.path / "backend-pid");
            grandchild = waitForPid(workspace.path / "grandchild-pid");
            cancelledAt = std::chrono::steady_clock::now();
            control.cancel();
        });
        launcher::Result const result = launcher::process_detail::run({stubborn, c.mode}, ws(), nullptr, &control);
        double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelledAt).count();
        canceller.join();

        EXPECT_EQ(result.status, -1);
        EXPECT_EQ(result.message, "Setup cancelled.");
        EXPECT_GE(seconds, c.atLeast);
        EXPECT_LE(seconds, c.atMost);
        EXPECT_TRUE(gone(backend));
        EXPECT_TRUE(gone(grandchild)) << "it held the output open";
        EXPECT_FALSE(launcher::processes::groupAlive(backend));
        EXPECT_NE(log().find("[setup 1/2] Reading disc"), std::string::npos);
    }
}

TEST_F(Process, ACancelBeforeTheChildWaitsStopsItAtOnceAndAResetOneDoesNot) {
    // A cancel stays in force until reset, so one made before run is not lost and sleep 30 comes
    // back as cancelled. After the reset the same control serves another run to its normal end.
    launcher::ChildControl control;
    control.cancel();
    EXPECT_EQ(launcher::process_detail::run({"sleep", "30"}, ws(), nullptr, &control).message, "Setup cancelled.");
    control.reset();
    EXPECT_FALSE(control.cancelled());
    EXPECT_EQ(launcher::process_detail::run({child, "0"}, ws(), nullptr, &control).message, "Disc setup complete.");
}

// The frame loop sleeps until told that the log has grown.
TEST_F(Process, GrowingOutputIsReportedWhileTheChildRuns) {
    launcher::ChildControl control;
    std::atomic<int> reports{0};
    control.outputGrew = [&] { ++reports; };
    // Output grows at about 0.2 and 1.2 seconds, and the child ends at about 2.2. The pauses keep
    // the two lines from being seen as one growth, so at least two reports are due. A report on
    // every check, grown or not, would go far beyond 3.
    launcher::Result const result = launcher::process_detail::run(
        {"sh", "-c", "sleep 0.2; echo one; sleep 1; echo two; sleep 1"}, ws(), nullptr, &control);
    EXPECT_EQ(result.status, 0) << result.message;
    EXPECT_GE(reports.load(), 2);
    EXPECT_LE(reports.load(), 3) << "only growth is reported";
}

} // namespace

namespace {

// Whatever stands at the log's path, a run either writes a regular file in
// the workspace or ends at once with a message naming the log; it never
// waits for a pipe's reader and never writes outside the workspace.
TEST_F(Process, OnlyARegularFileIsUsedAsTheLog) {
    TempDir outside;
    std::filesystem::path const target = outside.path / "elsewhere.log";
    std::filesystem::path const logFile = workspace.path / "launcher-process.log";
    struct Case {
        char const* what;
        std::function<void()> make;
        char const* says;
    };
    Case const cases[] = {
        {"link to a file outside",
         [&] { writeFile(target, "outside\n"), std::filesystem::create_symlink(target, logFile); }, "a symbolic link"},
        {"dangling link", [&] { std::filesystem::create_symlink(outside.path / "none", logFile); }, "a symbolic link"},
        {"link to a device", [&] { std::filesystem::create_symlink("/dev/null", logFile); }, "a symbolic link"},
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(logFile.c_str(), 0600), 0); }, "a named pipe"},
        {"directory", [&] { std::filesystem::create_directory(logFile); }, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all deletes a link itself and not what it points to, so the target written by the
        // first case is still there for the check after the loop.
        std::filesystem::remove_all(logFile);
        c.make();
        auto const started = std::chrono::steady_clock::now();
        launcher::Result const result = launcher::process_detail::run({child, "0"}, ws(), nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(result.status, -1);
        EXPECT_EQ(result.message.rfind("Cannot open launcher-process.log: ", 0), 0u) << result.message;
        EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
        EXPECT_FALSE(std::filesystem::exists(workspace.path / "child-environ")) << "the child ran";
    }
    EXPECT_EQ(readFile(target), "outside\n");
}

// A flooding child: the log stays near its cap, the older part holds the
// newest output that left it, and the child is never held up.
TEST_F(Process, AFloodIsCappedAndTheChildRunsToItsEnd) {
    namespace plog = launcher::process_log;
    // The old log is three times the cap and made of the letter o, which the child's output does
    // not contain. A single o in the older file would mean that earlier output was kept in place
    // of newer.
    writeFile(workspace.path / "launcher-process.log", std::string(plog::cap * 3, 'o'));
    // fold breaks the 40,000,000 letters after every 99, giving 404,040 full lines and a rest of
    // 40 letters with no newline. The closing text is glued to that rest, so the check below
    // compares the last 10 bytes and not a whole line.
    launcher::Result const result = launcher::process_detail::run(
        {"sh", "-c", "head -c 40000000 /dev/zero | tr '\\000' x | fold -w 99; echo last line"}, ws(), nullptr);
    EXPECT_EQ(result.status, 0) << result.message;
    auto const size = std::filesystem::file_size(workspace.path / "launcher-process.log");
    auto const older = std::filesystem::file_size(workspace.path / "launcher-process.log.1");
    // A check every 100 ms; the child writes a few tens of MiB a second here.
    EXPECT_LT(size, plog::cap + 16u * 1024 * 1024);
    EXPECT_LE(older, plog::olderKept);
    EXPECT_GT(older, 0u);
    // A rotation may fall just after the last write and move the end into the older file. Joining
    // both parts finds it either way.
    std::string const both = readFile(workspace.path / "launcher-process.log.1") + log();
    ASSERT_GT(both.size(), 10u);
    EXPECT_EQ(both.substr(both.size() - 10), "last line\n");
    EXPECT_EQ(readFile(workspace.path / "launcher-process.log.1").find('o'), std::string::npos)
        << "the earlier runs' output was pushed out by newer output";
}

TEST(ProcessLog, RotationKeepsTheNewestPartAndOneOlderFile) {
    namespace plog = launcher::process_log;
    TempDir workspace;
    plog::Opened const opened = plog::open(workspace.path);
    ASSERT_GE(opened.fd, 0) << opened.error;
    auto const append = [&](std::string const& text) {
        ASSERT_EQ(::write(opened.fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    append("first\n");
    EXPECT_FALSE(plog::rotateIfFull(opened.fd, workspace.path, 100));
    append(std::string(100, 'a') + "\n");
    EXPECT_TRUE(plog::rotateIfFull(opened.fd, workspace.path, 100));
    // The same descriptor stays in use after the rotation, as a running child's would. The new
    // text must stand at the very start of the log: written at the old offset, it would follow a
    // gap of 107 zero bytes.
    append("second\n");
    EXPECT_EQ(readFile(workspace.path / "launcher-process.log"), "second\n");
    EXPECT_EQ(readFile(workspace.path / "launcher-process.log.1"), "first\n" + std::string(100, 'a') + "\n");
    append(std::string(200, 'b'));
    EXPECT_TRUE(plog::rotateIfFull(opened.fd, workspace.path, 100));
    EXPECT_EQ(readFile(workspace.path / "launcher-process.log.1"), "second\n" + std::string(200, 'b'));
    EXPECT_FALSE(std::filesystem::exists(workspace.path / "launcher-process.log.1.tmp"));
    ::close(opened.fd);
}

TEST(ProcessLog, TheLastErrorLineIsFoundAndMadeFitForTheFooter) {
    using launcher::process_log::lastErrorLine;
    using launcher::process_log::maxErrorLine;
    struct Case {
        std::string output;
        std::string line;
    };
    std::string const longReason = "error: " + std::string(1000, 'x');
    // The last matching line wins, whatever plain text follows it. Capitals do not matter and
    // OSError: matches too, but "err: standard error" has no colon after error. Only the escape
    // byte of a colour code is dropped, so [31m stays; a tab becomes a blank, and a trailing blank
    // or carriage return is cut.
    Case const cases[] = {
        {"[setup 2/6] Verifying image\nerror: This disc image is not an accepted Duskmere image.\n",
         "error: This disc image is not an accepted Duskmere image."},
        {"Error: one\nplain\nFATAL: two\r\n\n\n", "FATAL: two"},
        {"err: standard error\n", ""},
        {"Traceback:\n  x\nOSError: [Errno 28] No space left\nexiting\n", "OSError: [Errno 28] No space left"},
        {"\x1b[31merror:\x1b[0m\tred\x07 text\n", "[31merror:[0m red text"},
        {"nothing went wrong here\nall fine\n", ""},
        {"", ""},
        {"error: \x01\x02\n", "error:"},
    };
    for (auto const& c : cases) EXPECT_EQ(lastErrorLine(c.output), c.line) << c.output;

    std::string const cut = lastErrorLine(longReason + "\n");
    EXPECT_EQ(cut.size(), maxErrorLine);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    // Never cut inside a character.
    std::string accents = "error: ";
    // Each letter takes two bytes, 407 in all with the prefix. The cut may therefore end below the
    // limit, and the five bytes checked are one whole letter and three dots.
    for (int i = 0; i < 200; ++i) accents += "\xc3\xa9";
    std::string const accentCut = lastErrorLine(accents);
    EXPECT_LE(accentCut.size(), maxErrorLine);
    EXPECT_EQ(accentCut.substr(accentCut.size() - 5), "\xc3\xa9...");
}

TEST_F(Process, AFailedSetupSaysTheBackendsLastErrorLine) {
    writeFile(workspace.path / "launcher-process.log", "error: from an earlier run\n");
    struct Case {
        char const* script;
        std::string suffix;
    };
    // Both runs share one log, so the second starts behind two error lines that are not its own,
    // and only text written since a run began may supply the suffix. In the first case bye follows
    // the reason, so taking simply the last line would be wrong.
    Case const cases[] = {
        {"echo '[setup 2/6] Verifying'; echo 'error: This disc image is not accepted.' >&2; echo bye; exit 1",
         "\nerror: This disc image is not accepted."},
        {"echo working; exit 1", ""}, // the earlier run's line is not this run's reason
    };
    for (auto const& c : cases) {
        launcher::Result const result = launcher::process_detail::run({"sh", "-c", c.script}, ws(), nullptr);
        EXPECT_EQ(result.message, "Process exited with code 1. See " + logPath() + c.suffix);
    }
}

// A backend that starts a daemon leaving its group and session: a cancel
// ends it too, and nothing of the setup is left.
TEST_F(Process, ACancelEndsWhatLeftTheGroup) {
    launcher::ChildControl control;
    std::thread canceller([&] {
        waitForPid(workspace.path / "daemon-pid");
        control.cancel();
    });
    // setsid gives the inner shell a session and group of its own, out of reach of a signal to the
    // backend's group. exec keeps the pid that $$ wrote, and the rename makes daemon-pid appear
    // complete. The outer sleep keeps the backend running until the cancel.
    std::string const script =
        "setsid sh -c 'echo $$ > daemon-pid.tmp; mv daemon-pid.tmp daemon-pid; exec sleep 300' & "
        "sleep 300";
    launcher::Result const result = launcher::process_detail::run({"sh", "-c", script}, ws(), nullptr, &control);
    canceller.join();
    EXPECT_EQ(result.message, "Setup cancelled.");
    pid_t const daemon = static_cast<pid_t>(std::stol(readFile(workspace.path / "daemon-pid")));
    EXPECT_TRUE(gone(daemon));
}

} // namespace
