/*
 * Checks how progress lines in a setup's log turn into the stage text that is shown. The first
 * test feeds single lines to setupStage; the fixture tests write to a log in a temporary
 * directory, move a hand-set clock and poll a SetupProgress. They call restart first, which marks
 * where the log ends at that moment, and then append, advance the clock and poll, comparing stage,
 * offset and partial. A reference that rereads the whole output backs the randomised test, and the
 * last fixture test writes through process_log to move the log mid-run.
 */
#include "actions/setup_progress.hpp"

#include "actions/process_log.hpp"

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using actions_test::TempDir;
using actions_test::writeFile;

// A line counts when it starts with "[setup ", has plain digits on both sides of one slash, and
// then "] " with some text after it. The first closing bracket ends the counter, so "a] b" stays
// whole as text. Exactly one blank is dropped and leading zeros are kept, while line ends go and
// trailing blanks stay. An empty result means the line is no progress line.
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
    // The quotes around the failing line make leading and trailing blanks visible.
    for (auto const& c : cases) EXPECT_EQ(launcher::setupStage(c.line), c.stage) << '"' << c.line << '"';
}

class Progress : public ::testing::Test {
protected:
    // The name has to match the log that process_log opens in the same directory, because the test
    // of the move writes through process_log and reads through this path.
    std::filesystem::path logPath() const { return workspace.path / "launcher-process.log"; }
    // Creates the log when it is absent. The stream closes on return, so the bytes are in the file
    // before the next poll looks at it.
    void append(std::string const& text) const {
        std::ofstream out(logPath(), std::ios::binary | std::ios::app);
        out << text;
    }
    // The clock lambda reads the fixture's now at each call, so a test moves time by assigning to
    // now. It holds this, so the object must not outlive the fixture.
    launcher::SetupProgress make() {
        return launcher::SetupProgress(logPath(), [this] { return now; });
    }

    TempDir workspace;
    // Already more than 300 past the initial lastPoll of 0, so the first poll of a test reads at
    // once.
    std::uint64_t now = 1000;
};

// A restart takes the log's current size as its starting offset: 0 when there is no log, 10 after
// ten bytes were written. Construction alone leaves the offset at 0 and the stage empty.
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
    // The last line has no line feed, so the new run's first bytes carry on a line that began
    // before the restart.
    append("[setup 1/7] Old run\n[setup 7/7] Old run done\nsome output without a newline");
    auto progress = make();
    progress.restart();

    progress.poll();
    EXPECT_EQ(progress.stage, "Starting setup");

    // One more than the 300 ms between reads; with exactly 300 the poll would do nothing.
    now += 301;
    append("\nnot a progress line\n");
    progress.poll();
    EXPECT_EQ(progress.stage, "Starting setup");

    now += 301;
    // The last good line wins. The plain line and the one with no blank after the bracket, both
    // coming later, must not clear or replace it.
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
    // 1300 - 1000 is 300, which is not yet enough; 1301 gives 301 and reads. The skipped poll
    // leaves lastPoll at 1000, since moving it would let frequent polling put off the next read
    // for ever.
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
    // Removed before the poll could see "ne", so the stage stays at the half line read earlier
    // instead of being emptied.
    std::filesystem::remove(logPath());
    progress.poll();
    EXPECT_EQ(progress.stage, "1 / 2  Half a li");
}

// What a poll showed when every poll read the whole output of the setup,
// line by line: the text of the last progress line, or the stage as it was.
// Lines are looked at up to their first maxLine bytes.
std::string wholeOutputStage(std::string const& output, std::string stage) {
    std::istringstream in(output);
    // getline also returns a last piece that has no line feed, which matches a poll reading a
    // half-written line as it stands.
    for (std::string line; std::getline(in, line);) {
        // substr on the view clamps to shorter lines and copies nothing; the view points into
        // line, which lives until the call is over.
        std::string found = launcher::setupStage(std::string_view(line).substr(0, launcher::SetupProgress::maxLine));
        if (!found.empty()) stage = std::move(found);
    }
    return stage;
}

// Output as a backend may write it: progress lines good and bad, plain
// lines, CR LF, bytes that are not UTF-8, empty lines, a line over the
// length that is looked at, and whatever stands last without its line feed.
std::string generatedOutput(std::mt19937& random) {
    // Pieces without a line feed join whatever is picked next: "[setup 6/" followed by "7] Half
    // written\n" makes a good line, but followed by "compiler output\n" it makes a bad one.
    static char const* const pieces[] = {"[setup 1/7] Reading disc\n",
                                         "[setup 2/7] Verifying image\r\n",
                                         "[setup 3/7]broken\n",
                                         "[setup 4/7] ",
                                         "[setup 5/7] a] b\n",
                                         "[setup 6/",
                                         "7] Half written\n",
                                         "compiler output\n",
                                         "\n",
                                         "\xff\xfe\xc3(\n",
                                         "[setup 8/8] caf\xc3\xa9 \xff\n",
                                         "[setup ",
                                         "9/9] split\n",
                                         "\r",
                                         "[setup 10/10] no end yet",
                                         "[setup 11/11]\xff \x80 x\n",
                                         "x [setup 12/12] not at the start\n"};
    std::string output;
    auto const count = random() % 60;
    for (std::size_t i = 0; i < count; ++i) {
        // Two more values than there are pieces. With 17 pieces, 0 to 16 take one from the table,
        // 17 makes an overlong line one time in four, and the other picks of 17 and all of 18 make
        // a numbered step.
        auto const pick = random() % (std::size(pieces) + 2);
        if (pick < std::size(pieces)) {
            output += pieces[pick];
        } else if (pick == std::size(pieces) && random() % 4 == 0) {
            // Longer than what is looked at: what counts is its beginning.
            output += random() % 2 ? "[setup 13/13] long " : "plain ";
            // Lengths run from maxLine - 1500 to maxLine + 1499, so the line ends on either side
            // of the limit. Adding before subtracting matters because the arithmetic is unsigned.
            output += std::string(launcher::SetupProgress::maxLine + random() % 3000 - 1500, 'L');
            // Without the line feed the next piece still belongs to this line and may lie wholly
            // past the limit.
            if (random() % 2) output += "\n";
        } else {
            output += "[setup " + std::to_string(random() % 100) + "/" + std::to_string(random() % 100) + "] step " +
                      std::to_string(i) + "\n";
        }
    }
    return output;
}

// Compares each poll with the reference above, which starts from the first byte of this run's
// output every time.
TEST_F(Progress, ShowsWhatReadingTheWholeOutputShowed) {
    // Written in pieces of any size, polled between any two of them: a poll
    // reads only what came since the last one, and shows what reading all
    // of it from the start showed.
    std::mt19937 random(20261214);
    // The fixed seed above makes a failing round repeatable, and the trace names it. The log is
    // removed each round because append would otherwise add to the previous round's output.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(logPath());
        append("[setup 1/1] Earlier run\nand its last line without end");
        auto progress = make();
        progress.restart();
        std::string const output = generatedOutput(random);
        // Up to 20 polls, anywhere in the output, halfway through lines too.
        std::vector<std::size_t> cuts;
        // The + 1 allows a cut at the very end and avoids a remainder by zero when the output is
        // empty. Equal cuts are fine: the second one appends nothing and polls with nothing new.
        for (auto polls = random() % 20; polls > 0; --polls) cuts.push_back(random() % (output.size() + 1));
        // Needed because cut - written is unsigned and would wrap if a later cut lay before an
        // earlier one.
        std::sort(cuts.begin(), cuts.end());
        std::string expected = progress.stage;
        std::size_t written = 0;
        for (std::size_t const cut : cuts) {
            append(output.substr(written, cut - written));
            written = cut;
            now += 301;
            progress.poll();
            // The previous expectation is passed in as the fallback, since a poll that finds no
            // progress line leaves the stage alone.
            expected = wholeOutputStage(output.substr(0, written), expected);
            ASSERT_EQ(progress.stage, expected) << "after " << written << " bytes";
            // What is held back of an unfinished line must stay bounded, however long that line
            // gets.
            ASSERT_LE(progress.partial.size(), launcher::SetupProgress::maxLine);
        }
        append(output.substr(written));
        now += 301;
        progress.poll();
        ASSERT_EQ(progress.stage, wholeOutputStage(output, expected));
    }
}

TEST_F(Progress, ReadsOnlyWhatIsNew) {
    append("[setup 1/1] Earlier run\n");
    auto progress = make();
    progress.restart();
    std::string const line = "[setup 1/3] First\n";
    append(line);
    progress.poll();
    EXPECT_EQ(progress.stage, "1 / 3  First");
    EXPECT_EQ(progress.offset, static_cast<std::streamoff>(std::filesystem::file_size(logPath())));

    // What was read once is not read again: changed behind the poll's back,
    // it goes unseen.
    std::fstream log(logPath(), std::ios::binary | std::ios::in | std::ios::out);
    // The earlier run's line is 24 bytes, so this is the first byte of the second line. The
    // replacement is 18 bytes like the original: the size stays 42 and nothing looks new to the
    // poll. Opening with in and out keeps the existing content.
    log.seekp(24);
    log << "[setup 9/9] Other\n";
    log.close();
    now += 301;
    progress.poll();
    EXPECT_EQ(progress.stage, "1 / 3  First");
}

// The kept beginning has to survive many polls, and the rest of the line must be skipped until its
// line feed arrives.
TEST_F(Progress, ALineWithoutEndKeepsOnlyItsBeginning) {
    auto progress = make();
    progress.restart();
    std::string const text(3 * launcher::SetupProgress::maxLine, 'x');
    append("[setup 2/5] " + text.substr(0, 1000));
    progress.poll();
    EXPECT_EQ(progress.stage, "2 / 5  " + text.substr(0, 1000));

    for (int i = 0; i < 3; ++i) {
        now += 301;
        append(text);
        progress.poll();
        EXPECT_EQ(progress.partial.size(), launcher::SetupProgress::maxLine);
        // "[setup 2/5] " takes 12 of the maxLine bytes, which leaves maxLine - 12 for the text.
        EXPECT_EQ(progress.stage, "2 / 5  " + text.substr(0, launcher::SetupProgress::maxLine - 12));
    }

    now += 301;
    append("\n[setup 3/5] Next\n");
    progress.poll();
    EXPECT_EQ(progress.stage, "3 / 5  Next");
    EXPECT_TRUE(progress.partial.empty());
}

TEST_F(Progress, ABurstOfOutputIsReadOverSeveralPolls) {
    auto progress = make();
    progress.restart();
    std::string const burst(launcher::SetupProgress::maxPollBytes, '.');
    // The lines around the burst take 21 and 20 bytes and its line feed one more, so the log is 42
    // bytes longer than maxPollBytes and one poll cannot finish it.
    append("[setup 1/4] Building\n" + burst + "\n[setup 2/4] Linking\n");
    auto const size = static_cast<std::streamoff>(std::filesystem::file_size(logPath()));

    int polls = 0;
    // The limit of 10 makes the test fail instead of looping for ever if the offset stops
    // advancing.
    while (progress.offset < size && polls < 10) {
        progress.poll(); // the clock stands still: a poll that stopped short does not wait
        ++polls;
        if (progress.offset < size) {
            EXPECT_EQ(progress.stage, "1 / 4  Building");
        }
    }
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(progress.stage, "2 / 4  Linking");

    append("[setup 3/4] Installing\n");
    progress.poll();
    EXPECT_EQ(progress.stage, "2 / 4  Linking") << "caught up: back to one read per 300 ms";
}

TEST_F(Progress, ALogThatIsNoFileDoesNotHoldTheFrame) {
    // Opening a FIFO for reading normally blocks until a writer opens the other end. None does
    // here, so a poll that opened it that way would hang.
    ASSERT_EQ(mkfifo(logPath().c_str(), 0600), 0);
    auto progress = make();
    progress.restart();
    progress.poll();
    EXPECT_EQ(progress.stage, "Starting setup");
    EXPECT_EQ(progress.offset, 0);
}

// The log is moved to its older part when it reaches its cap; the stage
// follows the setup across the move, whether the last line before it was
// read or not, and however far the log has grown again since.
TEST_F(Progress, FollowsTheSetupAcrossAMoveToTheOlderPart) {
    namespace plog = launcher::process_log;
    struct Case {
        char const* what;
        std::string beforeMove; // written after the first poll, before the move
        std::string afterMove;
        char const* stage;
    };
    std::string const filler(300, '.');
    // In the third case the text after the move is 618 bytes, more than the 335 already read, so
    // the file's size alone cannot tell that the log was replaced. In the last case one line has
    // its two halves in different files and must be joined to "Linking".
    Case const cases[] = {
        {"last line before the move unread", "[setup 2/3] Linking\n" + filler + "\n", "plain\n", "2 / 3  Linking"},
        {"new line after the move", filler + "\n", "[setup 3/3] Installing\n", "3 / 3  Installing"},
        {"grown past the old offset again", "[setup 2/3] Linking\n", filler + filler + "\n[setup 3/3] Done\n",
         "3 / 3  Done"},
        {"line cut by the move", "[setup 2/3] Link", "ing\nplain\n", "2 / 3  Linking"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(logPath());
        // The older part goes too, so that no case can pick up lines left by the one before it.
        std::filesystem::remove(workspace.path / "launcher-process.log.1");
        append("earlier run\n");
        auto progress = make();
        progress.restart();
        plog::Opened const opened = plog::open(workspace.path);
        ASSERT_GE(opened.fd, 0) << opened.error;
        // A failed ASSERT here leaves just the lambda; the test records the failure and carries
        // on.
        auto const write = [&](std::string const& text) {
            ASSERT_EQ(::write(opened.fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        };
        write("[setup 1/3] Compiling\n" + filler + "\n");
        now += 400;
        progress.poll();
        EXPECT_EQ(progress.stage, "1 / 3  Compiling");
        write(c.beforeMove);
        // By now the log holds at least 335 bytes (12 + 22 + 301), well over the cap of 100, so
        // the move must happen in each case. No poll comes between the write above and this call,
        // which leaves those bytes unread at the old place.
        ASSERT_TRUE(plog::rotateIfFull(opened.fd, workspace.path, 100));
        write(c.afterMove);
        now += 400;
        progress.poll();
        EXPECT_EQ(progress.stage, c.stage);
        ::close(opened.fd);
    }
}

// Leaves out the clock argument, so the poll runs on the constructor's default; with no log at
// that path the stage from restart stays.
TEST(ProgressClock, DefaultsToTheSdlClock) {
    launcher::SetupProgress progress("/nonexistent/launcher-process.log");
    progress.restart();
    EXPECT_EQ(progress.offset, 0);
    progress.poll();
    EXPECT_EQ(progress.stage, "Starting setup");
}

} // namespace
