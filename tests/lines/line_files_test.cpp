/*
 * Checks reading a file as lines, replacing a file, and removing a leftover temporary file, all
 * against a real file system. A write goes to a sibling of the target with .tmp added to its name
 * and is then renamed over the target, so the tests look at both paths afterwards. Several tests
 * are tables whose cases each set up one obstacle in a fresh TempDir, make the call and compare
 * the contents or the exact error text. Files are prepared with put and inspected with slurp, so a
 * fault in the reader cannot hide one in the writer.
 */
#include "input/line_files.hpp"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using launcher::binding_detail::lines;
using launcher::binding_detail::writeLines;
using launcher::binding_detail::writeText;

namespace {

using test_files::put;
using test_files::slurp;
using test_files::TempDir;

} // namespace

// A line feed ends a line and nothing else does, so a carriage return or a byte order mark stays
// part of the text. A final line feed does not start another line: "\n" gives one empty line,
// while an empty file gives none.
TEST(LineFiles, ReadsBytesAsLines) {
    struct Case {
        char const* name;
        std::string text;
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        {"empty file", "", {}},
        {"crlf keeps the carriage return", "a\r\nb\r\n", {"a\r", "b\r"}},
        {"empty middle line", "a\n\nc\n", {"a", "", "c"}},
        {"last line without newline", "a\nb", {"a", "b"}},
        {"lone newline", "\n", {""}},
        {"bytes pass through", "\xEF\xBB\xBFk=v\n\xC3\xA9\n", {"\xEF\xBB\xBFk=v", "\xC3\xA9"}},
    };
    TempDir dir;
    for (auto const& c : cases) {
        put(dir.path / "f.ini", c.text);
        EXPECT_EQ(lines(dir.path / "f.ini"), c.expected) << c.name;
    }
}

// The two outcomes must stay apart: no file is an ordinary empty result, but something that is
// there and cannot be read has to throw, or the caller would take it for an empty file.
TEST(LineFiles, MissingFileIsEmptyAndDirectoryIsAnError) {
    TempDir dir;
    EXPECT_TRUE(lines(dir.path / "absent.ini").empty());
    fs::create_directory(dir.path / "input.ini");
    try {
        lines(dir.path / "input.ini");
        FAIL() << "a directory must not read as lines";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Cannot read input.ini: it is not a regular file");
    }
}

// A read that fails says which file (by its name only) and why, in the
// system's words or the reader's own.
TEST(LineFiles, ReadErrorsNameTheFileAndSayWhy) {
    struct Case {
        char const* name;
        std::function<void(fs::path const&)> arrange;
        char const* message;
        bool rootReadsIt;
    };
    // The pipe has no writer, so a plain blocking open for reading would hang the test. The
    // expected message shows that the reader has to notice the file type instead.
    Case const cases[] = {
        {"no permission",
         [](fs::path const& file) {
             put(file, "x\n");
             fs::permissions(file, fs::perms::none);
         },
         "Cannot read keybinds.ini: Permission denied", true},
        {"links in a loop",
         [](fs::path const& file) {
             // The two links point at each other, keybinds.ini at keybinds.ini.other and back.
             // Relative link targets are resolved from the link's own directory, so bare names are
             // enough.
             fs::create_symlink(file.filename().string() + ".other", file);
             fs::create_symlink(file.filename(), file.string() + ".other");
         },
         "Cannot read keybinds.ini: Too many levels of symbolic links", false},
        {"a named pipe", [](fs::path const& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "Cannot read keybinds.ini: it is not a regular file", false},
        {"past the limit",
         [](fs::path const& file) {
             put(file, "");
             // Stretches the empty file to one byte past the limit, the smallest size that must be
             // refused.
             fs::resize_file(file, launcher::binding_detail::maxLineFile + 1);
         },
         "Cannot read keybinds.ini: it is larger than 1 MiB", false},
    };
    for (auto const& c : cases) {
        // Permission bits do not stop root, so under root the read would succeed and the case
        // would fail for no good reason.
        if (c.rootReadsIt && geteuid() == 0) continue;
        TempDir dir;
        c.arrange(dir.path / "keybinds.ini");
        try {
            lines(dir.path / "keybinds.ini");
            ADD_FAILURE() << c.name << ": read";
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
    TempDir dir;
    // The x's, the line feed and the y add up to (maxLineFile - 2) + 1 + 1 = maxLineFile bytes,
    // the largest size that is accepted, in two lines.
    put(dir.path / "keybinds.ini", std::string(launcher::binding_detail::maxLineFile - 2, 'x') + "\ny");
    EXPECT_EQ(lines(dir.path / "keybinds.ini").size(), 2u) << "a file of exactly the limit is read";
}

// A carriage return held in a line is written back, so "one\r" comes out with its CRLF ending and
// a file read by lines keeps its endings. An empty list still has to leave a file behind, with no
// bytes in it.
TEST(LineFiles, WriteLinesEndsEveryLineWithOneLineFeed) {
    TempDir dir;
    writeLines(dir.path / "a.ini", {"one\r", "two"});
    EXPECT_EQ(slurp(dir.path / "a.ini"), "one\r\ntwo\n");
    writeLines(dir.path / "a.ini", {});
    EXPECT_TRUE(fs::exists(dir.path / "a.ini"));
    EXPECT_EQ(slurp(dir.path / "a.ini"), "");
}

TEST(LineFiles, WriteCreatesMissingDirectoriesAndLeavesNoTemporary) {
    TempDir dir;
    // Neither workspace nor build-release exists yet, so the write has to create two levels of
    // directories.
    auto target = dir.path / "workspace" / "build-release" / "input.ini";
    writeText(target, "[mapping]\n");
    EXPECT_EQ(slurp(target), "[mapping]\n");
    EXPECT_FALSE(fs::exists(target.parent_path() / "input.ini.tmp"));
    writeText(target, "second\n");
    EXPECT_EQ(slurp(target), "second\n");
    // One entry means that input.ini is alone in its directory, which would also expose a leftover
    // under a name other than the one checked above.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

// Real failures, without the fault seam: what stands in the way decides the
// step that fails. The message names the file and the system's reason.
TEST(LineFiles, FailedWriteKeepsWhatWasThereAndSaysWhy) {
    struct Case {
        char const* name;
        std::function<void(fs::path const&)> arrange;
        char const* target; // below the directory
        char const* message;
    };
    // The obstacles sit at different points of the write: a file cannot be renamed over a
    // directory, a directory cannot be opened for writing, and a path cannot run through a regular
    // file.
    Case const cases[] = {
        // The rename fails after the temporary file has been written.
        {"non-empty directory at the target", [](fs::path const& d) { put(d / "cheats.cht" / "keep", "old"); },
         "cheats.cht", "Cannot replace cheats.cht: Is a directory"},
        {"directory at the temporary path",
         [](fs::path const& d) {
             put(d / "input.ini", "old\n");
             fs::create_directory(d / "input.ini.tmp");
         },
         "input.ini", "Cannot write input.ini: Is a directory"},
        {"file where the directory goes", [](fs::path const& d) { put(d / "build-release", "not a directory"); },
         "build-release/input.ini", "Cannot write input.ini: Not a directory"},
    };
    for (auto const& c : cases) {
        TempDir dir;
        c.arrange(dir.path);
        // Maps each regular file to its contents. Comparing the maps catches a damaged file as
        // well as a temporary file left behind, which would show up as an extra key. Directories
        // are not recorded, so the one arranged at input.ini.tmp plays no part.
        std::map<fs::path, std::string> before;
        for (auto const& entry : fs::recursive_directory_iterator(dir.path))
            if (entry.is_regular_file()) before[entry.path()] = slurp(entry.path());
        try {
            writeText(dir.path / c.target, "new\n");
            ADD_FAILURE() << c.name << ": no error";
        } catch (std::system_error const& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        std::map<fs::path, std::string> after;
        for (auto const& entry : fs::recursive_directory_iterator(dir.path))
            if (entry.is_regular_file()) after[entry.path()] = slurp(entry.path());
        EXPECT_EQ(after, before) << c.name;
    }
}

// What a write interrupted before its rename left under the temporary name is
// removed by the next write by its name: a link there is not written through.
TEST(LineFiles, WriteReplacesWhatAnInterruptedWriteLeft) {
    struct Case {
        char const* name;
        std::function<void(fs::path const& tmp, fs::path const& other)> leave;
    };
    // Opening the leftover and truncating it would do different harm in each link case: the
    // symbolic link and the hard link both lead to the contents of other.txt, and the dangling
    // link would bring a file called nowhere into being.
    Case const cases[] = {
        {"half-written file", [](fs::path const& tmp, fs::path const&) { put(tmp, "[mapp"); }},
        {"link to another file", [](fs::path const& tmp, fs::path const& other) { fs::create_symlink(other, tmp); }},
        {"hard link to another file",
         [](fs::path const& tmp, fs::path const& other) { fs::create_hard_link(other, tmp); }},
        {"dangling link", [](fs::path const& tmp, fs::path const&) { fs::create_symlink("nowhere", tmp); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        put(dir.path / "other.txt", "the player's own file\n");
        put(dir.path / "input.ini", "old\n");
        c.leave(dir.path / "input.ini.tmp", dir.path / "other.txt");
        writeText(dir.path / "input.ini", "new\n");
        EXPECT_EQ(slurp(dir.path / "input.ini"), "new\n");
        // symlink_status looks at the link itself. A plain exists follows it and would report a
        // dangling link that was left behind as absent.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path / "input.ini.tmp")));
        EXPECT_EQ(slurp(dir.path / "other.txt"), "the player's own file\n");
        EXPECT_FALSE(fs::exists(dir.path / "nowhere"));
    }
}

// Removing the temporary file outside a write: only a regular file, and at
// start-up only beside a file that is there and not empty, so the temporary
// file of a first save (the only copy of that save) stays.
TEST(LineFiles, TemporaryFileIsRemovedOnlyWhenItIsNoOnlyCopy) {
    using launcher::binding_detail::removeInterruptedWrite;
    using launcher::binding_detail::removeTemporary;
    struct Case {
        char const* name;
        std::function<void(fs::path const& file, fs::path const& tmp)> arrange;
        bool removedAtStart; // by removeInterruptedWrite
        bool removedBySave;  // by removeTemporary
    };
    auto const whole = [](fs::path const& file) { put(file, "[mapping]\n"); };
    // The two columns differ where input.ini is absent, empty or a folder: start-up then keeps the
    // temporary file, but a save that removes the file takes the temporary one with it. A link or
    // a folder under the temporary name stays in both columns.
    Case const cases[] = {
        {"beside a whole file",
         [&](fs::path const& file, fs::path const& tmp) {
             whole(file);
             put(tmp, "[mapp");
         },
         true, true},
        {"file never saved", [](fs::path const&, fs::path const& tmp) { put(tmp, "[mapping]\n"); }, false, true},
        {"file empty",
         [](fs::path const& file, fs::path const& tmp) {
             put(file, "");
             put(tmp, "[mapping]\n");
         },
         false, true},
        {"file is a folder",
         [](fs::path const& file, fs::path const& tmp) {
             fs::create_directory(file);
             put(tmp, "[mapping]\n");
         },
         false, true},
        {"a link in the temporary file's place",
         [&](fs::path const& file, fs::path const& tmp) {
             whole(file);
             // The link leads to a whole regular file, so a check that followed it would wrongly
             // take it for a temporary file that may go.
             fs::create_symlink(file, tmp);
         },
         false, false},
        {"a folder in the temporary file's place",
         [&](fs::path const& file, fs::path const& tmp) {
             whole(file);
             fs::create_directory(tmp);
         },
         false, false},
    };
    for (auto const& c : cases) {
        // Each case is arranged twice, in a directory of its own, because the first removal may
        // already have taken the file that the second one is to be tried on.
        for (bool atStart : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (atStart ? ", at start-up" : ", by a save that removes the file"));
            TempDir dir;
            auto const file = dir.path / "input.ini";
            auto const tmp = dir.path / "input.ini.tmp";
            c.arrange(file, tmp);
            if (atStart)
                removeInterruptedWrite(file);
            else
                removeTemporary(file);
            EXPECT_EQ(fs::exists(fs::symlink_status(tmp)), !(atStart ? c.removedAtStart : c.removedBySave));
        }
    }
}
