/*
 * Exercises four parts of the launcher's translation code: the choice of message locale, the
 * search for the catalogue folder, the filling of numbered placeholders and the local spelling of
 * numbers. The tests hand everything in as arguments, even the answer setlocale would have given,
 * so they do not depend on which locales the machine has. Three of them walk a table of inputs and
 * expected results. The folder tests share a fixture that builds a throwaway tree with a prefix
 * and a build folder.
 */
#include "ui/translate.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using launcher::chooseMessageLocale;
using launcher::LocaleRequest;

struct Case {
    char const* what;
    // LANGUAGE first, then the locale the environment asks for.
    LocaleRequest request;
    std::string generated; // what setlocale answered; empty: the locale is not generated
    std::string locale;
    // Set only when the language has to be taken from a locale that is not generated: fr_FR.UTF-8
    // answered with "" gives C.UTF-8 plus this name. With LANGUAGE set it stays empty, as gettext
    // reads that variable itself.
    std::string language;
};

TEST(MessageLocale, FollowsTheDesktopAndKeepsAnExplicitC) {
    Case const cases[] = {
        {"nothing set", {"", ""}, "C", "C", ""},
        {"a generated locale is used as it is", {"", "de_DE.UTF-8"}, "de_DE.UTF-8", "de_DE.UTF-8", ""},
        {"LANGUAGE beside a generated locale is glibc's to apply",
         {"fr", "de_DE.UTF-8"},
         "de_DE.UTF-8",
         "de_DE.UTF-8",
         ""},
        {"LANGUAGE alone would be ignored in C", {"de", ""}, "C", "C.UTF-8", ""},
        {"LANGUAGE beside C.UTF-8 already works", {"de", "C.UTF-8"}, "C.UTF-8", "C.UTF-8", ""},
        {"an explicit C keeps the source texts", {"de", "C"}, "C", "C", ""},
        {"an explicit POSIX keeps the source texts", {"de", "POSIX"}, "C", "POSIX", ""},
        {"a locale that is not generated still names the language", {"", "fr_FR.UTF-8"}, "", "C.UTF-8", "fr_FR.UTF-8"},
        {"LANGUAGE wins over a locale that is not generated", {"ja", "fr_FR.UTF-8"}, "", "C.UTF-8", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const choice = chooseMessageLocale(c.request, c.generated);
        EXPECT_EQ(choice.locale, c.locale);
        EXPECT_EQ(choice.language, c.language);
    }
}

class LocaleFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so the fixture's tests do not share a folder.
        root_ = std::filesystem::temp_directory_path() /
                ("translate_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left its tree, and create_directories would
        // accept the old content.
        std::filesystem::remove_all(root_);
        // prefix/share/locale is left out on purpose: whether it exists is what the tests vary.
        std::filesystem::create_directories(root_ / "prefix/bin");
        std::filesystem::create_directories(root_ / "build/locale");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::filesystem::path root_;
};

TEST_F(LocaleFolder, InstalledTreeIsFoundFromTheExecutable) {
    std::filesystem::create_directories(root_ / "prefix/share/locale");
    // Both folders exist here, so the installed one must win. Paths compare by their text, so the
    // ".." has to be resolved in the result.
    EXPECT_EQ(launcher::localeFolder(root_ / "prefix/bin", "../share/locale", root_ / "build/locale"),
              root_ / "prefix/share/locale");
}

TEST_F(LocaleFolder, UninstalledProgramUsesTheBuildTree) {
    EXPECT_EQ(launcher::localeFolder(root_ / "prefix/bin", "../share/locale", root_ / "build/locale"),
              root_ / "build/locale");
}

TEST_F(LocaleFolder, WithoutABuildTreeTheInstalledPlaceIsKept) {
    // A package built elsewhere: its build folder is gone, the prefix is all there is.
    EXPECT_EQ(launcher::localeFolder(root_ / "prefix/bin", "../share/locale", ""), root_ / "prefix/share/locale");
}

// Placeholders count from 1: with these three values %3$s is "S", while %4$s has no value and
// stays as written.
TEST(FillIn, PutsEachValueWhereTheTranslationWantsIt) {
    struct Filled {
        char const* text;
        char const* expected;
    };
    for (Filled const c : {
             Filled{"%1$s moved from %2$s, which now uses %3$s.", "W moved from Move forward, which now uses S."},
             Filled{"%3$s ersetzt %1$s bei %2$s.", "S ersetzt W bei Move forward."},
             // A value may stand twice; nothing but %N$s is a placeholder.
             Filled{"%1$s / %1$s", "W / W"},
             Filled{"100% of %1$s, %d, %s, %%, %4$s", "100% of W, %d, %s, %%, %4$s"},
             Filled{"ends with %", "ends with %"},
             Filled{"ends with %1$", "ends with %1$"},
         }) {
        EXPECT_EQ(launcher::fillIn(c.text, {"W", "Move forward", "S"}), c.expected) << c.text;
    }
}

TEST(NumberFor, EachLanguageWritesItsOwnSeparatorsAndTheRestStays) {
    struct NumberCase {
        char const* language;
        char const* formatted;
        char const* shown;
    } const cases[] = {
        {"de", "1.25x", "1,25x"},
        {"de", "15%", "15\u00a0%"},
        {"fr", "15%", "15\u00a0%"},
        {"fr", "+0.50 stops", "+0,50 stops"},
        {"es", "30%", "30\u00a0%"},
        {"pt_BR", "0.75x", "0,75x"},
        {"pt_BR", "100%", "100%"},
        {"ja", "1.25x", "1.25x"},
        {"", "1.25x", "1.25x"},
        {"en", "15%", "15%"},
        {"qps", "1.25x", "1.25x"},
        // Only a point between digits is a decimal point; only a sign after a
        // number is a percentage.
        {"de", "v1.0 and .5 or 5.", "v1,0 and .5 or 5."},
        {"fr", "% done", "% done"},
        {"de", "90 deg", "90 deg"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.formatted);
        EXPECT_EQ(launcher::numberFor(c.language, c.formatted), c.shown);
    }
}

} // namespace
