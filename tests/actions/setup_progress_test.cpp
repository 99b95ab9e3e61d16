#include "actions/setup_progress.hpp"

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using actions_test::TempDir;
using actions_test::writeFile;

TEST(SetupStage, ProgressLines) {
    struct Case {
        char const* line;
        char const* stage;
    };
    Case const cases[] = {
        {"[setup 3/7] Verifying image", "3 / 7  Verifying image"},
        {"[setup 12/40] Building\r", "12 / 40  Building"},
        {"[setup 12/40] Building\r\n", "12 / 40  Building"},
        {"[setup 1/2] Patching\r\r\n\n", "1 / 2  Patching"},
        {"[setup 3/7] a] b", "3 / 7  a] b"},
        {"[setup 007/010] x", "007 / 010  x"},
        {"[setup 3/7]  two blanks", "3 / 7   two blanks"},
        {"[setup 3/7] trailing blank ", "3 / 7  trailing blank "},
        {"[setup 3/7] ", ""},
        {"[setup 3/7]", ""},
        {"[setup 3/7]Verifying", ""},
        {"[setup /7] x", ""},
        {"[setup 3/] x", ""},
        {"[setup a/7] x", ""},
        {"[setup 3/7x] y", ""},
        {"[setup -3/7] x", ""},
        {"[setup +3/7] x", ""},
        {"[setup  3/7] x", ""},
        {"[setup 3 /7] x", ""},
        {"[setup 3/7 ] x", ""},
        {"[setup 3/4/7] x", ""},
        {"[setup 3] 4/7 x", ""},
        {"[setup 37] x", ""},
        {"[setup 3/7]\t x", ""},
        {"[Setup 3/7] x", ""},
        {" [setup 3/7] x", ""},
        {"[setup ", ""},
        {"[setup 1", ""},
        {"", ""},
        {"Checking the disc image", ""},
    };
    for (auto const& c : cases) EXPECT_EQ(launcher::setupStage(c.line), c.stage) << '"' << c.line << '"';
}

class Progress : public ::testing::Test {
protected:
    std::filesystem::path logPath() const { return workspace.path / "launcher-process.log"; }
    void append(std::string const& text) const {
        std::ofstream out(logPath(), std::ios::binary | std::ios::app);
        out << text;
    }
    launcher::SetupProgress make() {
        return launcher::SetupProgress(logPath(), [this] { return now; });
    }

    TempDir workspace;
    std::uint64_t now = 1000;
};

TEST_F(Progress, ConstructionAndRestart) {
    auto progress = make();
    EXPECT_EQ(progress.path, logPath());
    EXPECT_EQ(progress.offset, 0);
    EXPECT_EQ(progress.lastPoll, 0u);
    EXPECT_EQ(progress.stage, "");

    progress.restart();
    EXPECT_EQ(progress.offset, 0) << "no log yet";
    EXPECT_EQ(progress.stage, "Starting setup");

    append("0123456789");
    progress.restart();
    EXPECT_EQ(progress.offset, 10);
}

TEST_F(Progress, LinesOfEarlierRunsAreNeverShown) {
    append("[setup 1/7] Old run\n[setup 7/7] Old run done\nsome output without a newline");
    auto progress = make();
    progress.restart();

    progress.poll();
    EXPECT_EQ(progress.stage, "Starting setup");

    now += 301;
    append("\nnot a progress line\n");
    progress.poll();
    EXPECT_EQ(progress.stage, "Starting setup");

    now += 301;
    append("[setup 2/7] Reading disc\r\n[setup 3/7] Verifying image\r\nchecksum ok\n[setup 3/7]broken\n");
    progress.poll();
    EXPECT_EQ(progress.stage, "3 / 7  Verifying image");
}

TEST_F(Progress, ReadsAtMostEvery300Milliseconds) {
    auto progress = make();
    progress.restart();
    append("[setup 1/3] First\n");

    progress.poll();
    EXPECT_EQ(progress.stage, "1 / 3  First");
    EXPECT_EQ(progress.lastPoll, 1000u);

    append("[setup 2/3] Second\n");
    now = 1300;
    progress.poll();
    EXPECT_EQ(progress.stage, "1 / 3  First") << "300 ms after the last read";
    EXPECT_EQ(progress.lastPoll, 1000u);

    now = 1301;
    progress.poll();
    EXPECT_EQ(progress.stage, "2 / 3  Second");
    EXPECT_EQ(progress.lastPoll, 1301u);
}

TEST_F(Progress, AnUnreadableLogKeepsTheStage) {
    auto progress = make();
    progress.restart();
    progress.poll();
    EXPECT_EQ(progress.stage, "Starting setup") << "no log yet";

    now += 301;
    append("[setup 1/2] Half a li");
    progress.poll();
    EXPECT_EQ(progress.stage, "1 / 2  Half a li") << "a line still being written is read as it stands";

    now += 301;
    append("ne\n");
    std::filesystem::remove(logPath());
    progress.poll();
    EXPECT_EQ(progress.stage, "1 / 2  Half a li");
}

TEST(ProgressClock, DefaultsToTheSdlClock) {
    launcher::SetupProgress progress("/nonexistent/launcher-process.log");
    progress.restart();
    EXPECT_EQ(progress.offset, 0);
    progress.poll();
    EXPECT_EQ(progress.stage, "Starting setup");
}

} // namespace
