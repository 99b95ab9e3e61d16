// The notices the launcher builds from pieces (a key's name, an exit code, a
// backend's stage), run in German as a German desktop starts the launcher:
// no English word may be left around the names and numbers.
#include "actions/process.hpp"
#include "actions/setup_progress.hpp"
#include "input/key_assignment.hpp"
#include "input/key_names.hpp"
#include "input/keyboard.hpp"
#include "settings/game_environment.hpp"
#include "settings/settings.hpp"
#include "ui/translate.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

TEST(KeyNames, WordsAreTranslatedAndSignsKept) {
    struct Case {
        char const* sdl;
        char const* shown;
    } const cases[] = {
        {"Up", "Pfeil auf"},
        {"Return", "Eingabe"},
        {"Right Shift", "Umschalt rechts"},
        {"Space", "Leertaste"},
        {"Keypad 7", "Num 7"},
        {"Keypad +", "Num +"},
        {"Keypad Enter", "Num Enter"},
        // Letters, digits, F-keys and symbols read the same everywhere.
        {"W", "W"},
        {"F5", "F5"},
        {"#", "#"},
        {"", ""},
        // A name this launcher does not know is shown as SDL spells it.
        {"AC Bookmarks", "AC Bookmarks"},
        {"Keypad ", "Keypad "},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.sdl);
        EXPECT_EQ(launcher::keyLabel(c.sdl), c.shown);
    }
}

TEST(KeyNames, FilesKeepSdlsNamesWhileTheNoticeTranslatesThem) {
    launcher::Keyboard keyboard = launcher::defaultKeyboard();
    std::size_t const pause = 14;  // "Pause (Start)", Return by default
    std::size_t const select = 15; // "Main menu (Select)"
    std::string const notice = launcher::assignKey(keyboard, select, 0, "Return");
    EXPECT_EQ(keyboard.keys[select].primary, "Return");
    EXPECT_EQ(keyboard.keys[pause].primary, "Tab");
    EXPECT_EQ(notice.find("Return"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Eingabe"), std::string::npos) << notice;
    EXPECT_EQ(launcher::assignKey(keyboard, 0, 0, "Escape"), "Esc ist reserviert und kann nicht belegt werden.");
}

TEST(SetupStage, TheFrameIsTranslatedAndTheBackendsWordsKept) {
    EXPECT_EQ(launcher::stageCaption(launcher::setupStage("[setup 2/6] Verifying image")),
              "Schritt 2 von 6: Verifying image");
    EXPECT_EQ(launcher::stageCaption("Starting setup"), "Einrichtung startet");
    EXPECT_EQ(launcher::stageCaption("2 of 6 things"), "2 of 6 things");
}

TEST(ProcessNotices, NoEnglishAroundTheNumbers) {
    EXPECT_EQ(launcher::process_detail::signalMessage(SIGSEGV, true, "/ws/launcher-process.log"),
              "Das Spiel ist abgestürzt (Signal 11, Speicherzugriffsfehler). Details: /ws/launcher-process.log");
    EXPECT_EQ(launcher::process_detail::signalMessage(SIGTERM, false, "/ws/launcher-process.log"),
              "Die Einrichtung wurde beendet (Signal 15, beendet). Details: /ws/launcher-process.log");
}

TEST(Numbers, TheWindowWritesThemAsGermansDoAndTheGameGetsThemInC) {
    EXPECT_EQ(launcher::catalogueLanguage(), "de");
    EXPECT_EQ(launcher::localNumber("1.25x"), "1,25x");
    launcher::Settings settings;
    settings.mouseSensitivity = 1.25;
    for (auto const& [name, value] : launcher::gameEnvironment(settings, "cheats_active.cht"))
        if (name == "DUSKMERE_MOUSE_SENSITIVITY") {
            EXPECT_EQ(value.find(','), std::string::npos) << value;
        }
}

} // namespace

int main(int argc, char** argv) {
    // As a German desktop on a machine where only C.UTF-8 is generated.
    ::setenv("LANGUAGE", "de", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
    launcher::setUpTranslations();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
