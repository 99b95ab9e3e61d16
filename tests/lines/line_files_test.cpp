#include "input/line_files.hpp"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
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

TEST(LineFiles, UnreadableFileNamesOnlyTheFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir dir;
    put(dir.path / "keybinds.ini", "x\n");
    fs::permissions(dir.path / "keybinds.ini", fs::perms::none);
    try {
        lines(dir.path / "keybinds.ini");
        FAIL();
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Cannot read keybinds.ini: Permission denied");
    }
}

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
    auto target = dir.path / "workspace" / "build-release" / "input.ini";
    writeText(target, "[mapping]\n");
    EXPECT_EQ(slurp(target), "[mapping]\n");
    EXPECT_FALSE(fs::exists(target.parent_path() / "input.ini.tmp"));
    writeText(target, "second\n");
    EXPECT_EQ(slurp(target), "second\n");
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
