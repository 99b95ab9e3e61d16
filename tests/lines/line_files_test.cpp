#include "input/line_files.hpp"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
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
        EXPECT_STREQ(e.what(), "Cannot read input.ini");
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
        EXPECT_STREQ(e.what(), "Cannot read keybinds.ini");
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
    auto target = dir.path / "build-release" / "input.ini";
    writeText(target, "[mapping]\n");
    EXPECT_EQ(slurp(target), "[mapping]\n");
    EXPECT_FALSE(fs::exists(dir.path / "build-release" / "input.ini.tmp"));
    writeText(target, "second\n");
    EXPECT_EQ(slurp(target), "second\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

TEST(LineFiles, FailedRenameKeepsTheTargetAndRemovesTheTemporary) {
    TempDir dir;
    // A non-empty directory at the target makes the rename fail after the
    // temporary file has been written.
    auto target = dir.path / "cheats.cht";
    fs::create_directory(target);
    put(target / "keep", "old");
    EXPECT_THROW(writeText(target, "new"), fs::filesystem_error);
    EXPECT_EQ(slurp(target / "keep"), "old");
    EXPECT_FALSE(fs::exists(dir.path / "cheats.cht.tmp"));
}

TEST(LineFiles, FailedOpenOfTheTemporaryLeavesTheTargetAlone) {
    TempDir dir;
    auto target = dir.path / "input.ini";
    put(target, "old\n");
    fs::create_directory(dir.path / "input.ini.tmp"); // cannot be opened for writing
    EXPECT_THROW(writeText(target, "new\n"), std::ios_base::failure);
    EXPECT_EQ(slurp(target), "old\n");
}

TEST(LineFiles, ParentThatIsAFileFailsWithoutWriting) {
    TempDir dir;
    put(dir.path / "build-release", "not a directory");
    EXPECT_THROW(writeText(dir.path / "build-release" / "input.ini", "x"), fs::filesystem_error);
    EXPECT_EQ(slurp(dir.path / "build-release"), "not a directory");
}
