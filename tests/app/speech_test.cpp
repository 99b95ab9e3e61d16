// What the launcher says: the words for each kind of control, what a frame
// says after the one before, and the whole launcher heard through a voice
// that records instead of speaking.
#include "app/narrator.hpp"
#include "app/preferences.hpp"
#include "launcher_fixture.hpp"
#include "ui/widget_description.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using launcher::Urgency;
using launcher::WidgetDescription;
using launcher::WidgetKind;

namespace {

// One call to the voice. The defaulted comparison lets a test compare a whole transcript, text and
// urgency together, in order.
struct Said {
    std::string text;
    Urgency urgency;
    bool operator==(Said const&) const = default;
};

// Used by GoogleTest whenever it prints a Said, so a failed comparison and the printed walk read
// as lines: "[text] " for what interrupts, "[message] " for what waits its turn.
std::ostream& operator<<(std::ostream& out, Said const& said) {
    return out << (said.urgency == Urgency::interrupt ? "[text] " : "[message] ") << said.text;
}

// Writes to a list that belongs to the test. The launcher owns the voice through a unique_ptr, so
// the test keeps hold of the record and not of the voice.
class RecordingVoice : public launcher::Voice {
public:
    explicit RecordingVoice(std::vector<Said>& record) : said(record) {}
    void say(std::string const& text, Urgency urgency) override { said.push_back({text, urgency}); }
    // Kept in the same list as the words, so a test can check that the silence came before what
    // was said next. The urgency only fills the field.
    void hush() override { said.push_back({"<hush>", Urgency::interrupt}); }

private:
    std::vector<Said>& said;
};

// `checked` means something different for each kind: ticked for a checkbox, open for a section,
// shown for a page entry. The dimmed state and its reason are left for the caller to set.
WidgetDescription widget(WidgetKind kind, std::string label, std::string value = {}, bool checked = false) {
    WidgetDescription w;
    w.kind = kind;
    w.label = std::move(label);
    w.value = std::move(value);
    w.checked = checked;
    return w;
}

} // namespace

TEST(SpokenPhrase, SaysLabelKindAndState) {
    // The reason follows the word "dimmed". The second widget has none, and its phrase must then
    // end at "dimmed" with no comma left over.
    WidgetDescription dimmed = widget(WidgetKind::button, "Play game");
    dimmed.disabled = true;
    dimmed.whyDisabled = "Game running";
    WidgetDescription dimmedNoReason = widget(WidgetKind::checkbox, "VSync", {}, true);
    dimmedNoReason.disabled = true;
    struct Case {
        WidgetDescription widget;
        char const* phrase;
    };
    // The parts are label, kind and state, joined by commas. "70%" is spoken as "70 percent", an
    // empty text field says "empty" so that it is not taken for silence, and an option is its
    // label alone. A default description, as when nothing has the focus, gives an empty phrase.
    for (Case const& c : {
             Case{widget(WidgetKind::checkbox, "Widescreen", {}, true), "Widescreen, checkbox, ticked"},
             Case{widget(WidgetKind::checkbox, "Smooth fog"), "Smooth fog, checkbox, not ticked"},
             Case{widget(WidgetKind::slider, "Volume", "70%"), "Volume, slider, 70 percent"},
             Case{widget(WidgetKind::list, "Quality preset", "Balanced"), "Quality preset, list, Balanced"},
             Case{widget(WidgetKind::section, "View"), "View, section, closed"},
             Case{widget(WidgetKind::section, "Lighting and depth", {}, true), "Lighting and depth, section, open"},
             Case{widget(WidgetKind::textField, "Disc image"), "Disc image, text field, empty"},
             Case{widget(WidgetKind::textField, "Disc image", "/discs/a.cue"), "Disc image, text field, /discs/a.cue"},
             Case{widget(WidgetKind::pageEntry, "Audio", {}, true), "Audio, page, shown"},
             Case{widget(WidgetKind::option, "Balanced"), "Balanced"},
             Case{dimmed, "Play game, button, dimmed, Game running"},
             Case{dimmedNoReason, "VSync, checkbox, ticked, dimmed"},
             Case{WidgetDescription{}, ""},
         }) {
        EXPECT_EQ(launcher::spokenPhrase(c.widget), c.phrase);
    }
}

TEST(SpokenPhrase, ShownLabelIsWhatTheControlShows) {
    // Everything from the first "##" on is ImGui's identifier and is cut; the third "#" here
    // belongs to that hidden part.
    EXPECT_EQ(launcher::shownLabel("Install game###install"), "Install game");
    EXPECT_EQ(launcher::shownLabel("Browse##disc"), "Browse");
    // Drawn above its control, the label hides behind "##" whole.
    EXPECT_EQ(launcher::shownLabel("##Quality preset"), "Quality preset");
    EXPECT_EQ(launcher::shownLabel("Volume"), "Volume");
}

// The narrator remembers what it was last given and speaks the difference. Eight frames go in and
// six sayings come out: the two frames that repeat the scene before them add nothing.
TEST(Narrator, SaysOnlyWhatChanged) {
    std::vector<Said> said;
    RecordingVoice voice(said);
    launcher::Narrator narrator;
    launcher::SpokenScene scene;
    scene.page = "Graphics";
    scene.focus = widget(WidgetKind::checkbox, "Widescreen", {}, false);
    // The first scene has nothing before it, so page and focus are both new and are said in one
    // phrase.
    narrator.frame(scene, voice);
    narrator.frame(scene, voice); // drawn again for hover: nothing new
    // Same page and same control with a new state: the control is said again in full, the page is
    // not.
    scene.focus.checked = true;   // ticked
    narrator.frame(scene, voice);
    // Notices, progress and dialogs are queued, so they do not cut off the control being read.
    scene.notice = "Settings saved.";
    narrator.frame(scene, voice);
    narrator.frame(scene, voice);
    // Page and focus change in the same frame and must come out as one phrase. The old notice is
    // still in the scene and is not said again.
    scene.page = "Audio";
    scene.focus = widget(WidgetKind::slider, "Volume", "100%");
    narrator.frame(scene, voice);
    scene.busy = "2 / 6  Checking the disc";
    narrator.frame(scene, voice);
    scene.dialog = "Unsaved changes Save your settings before closing?";
    narrator.frame(scene, voice);
    EXPECT_EQ(said, (std::vector<Said>{
                        {"Graphics page. Widescreen, checkbox, not ticked", Urgency::interrupt},
                        {"Widescreen, checkbox, ticked", Urgency::interrupt},
                        {"Settings saved.", Urgency::queue},
                        {"Audio page. Volume, slider, 100 percent", Urgency::interrupt},
                        {"2 / 6  Checking the disc", Urgency::queue},
                        {"Unsaved changes Save your settings before closing?", Urgency::queue},
                    }));
}

TEST(LauncherPreferences, KeptInTheConfigFolderAndReadBack) {
    // An absolute config folder is used as it is. A relative one is passed over for ".config"
    // under the home folder, and with neither there is no path at all.
    EXPECT_EQ(launcher::launcherPreferencesPath("/cfg", "/home/p"), "/cfg/duskmere-launcher/launcher.ini");
    EXPECT_EQ(launcher::launcherPreferencesPath("relative", "/home/p"),
              "/home/p/.config/duskmere-launcher/launcher.ini");
    EXPECT_EQ(launcher::launcherPreferencesPath(nullptr, nullptr), "");

    test_files::TempDir dir;
    auto const path = dir.path / "new folder" / "launcher.ini";
    // Neither the file nor its folder exists yet: loading gives the defaults, and the save that
    // follows has to make the folder.
    EXPECT_FALSE(launcher::loadLauncherPreferences(path).speech);
    launcher::saveLauncherPreferences(path, {.speech = true, .reducedMotion = true});
    EXPECT_EQ(launcher::loadLauncherPreferences(path), (launcher::LauncherPreferences{true, true}));
    // Now over an existing file, with only one value changed, to show that each is stored by
    // itself.
    launcher::saveLauncherPreferences(path, {.speech = false, .reducedMotion = true});
    EXPECT_EQ(launcher::loadLauncherPreferences(path), (launcher::LauncherPreferences{false, true}));
    // No temporary file may stay beside the saved one.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    // Something else in its place reads as the defaults, never as a failure to start.
    test_files::put(dir.path / "odd.ini", std::string("\0\xff speech = maybe\n", 18));
    EXPECT_FALSE(launcher::loadLauncherPreferences(dir.path / "odd.ini").speech);
    std::filesystem::create_directory(dir.path / "a folder");
    EXPECT_FALSE(launcher::loadLauncherPreferences(dir.path / "a folder").speech);
}

namespace {

// Ctrl+Alt+S as SDL would report it. The rest of the event is zeroed, and both the key and the
// scancode are filled in, so it does not matter which of them the launcher looks at.
SDL_Event speechChord() {
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.key = SDLK_S;
    event.key.scancode = SDL_SCANCODE_S;
    event.key.mod = SDL_KMOD_LCTRL | SDL_KMOD_LALT;
    return event;
}

// Matches a whole saying and not a part: "Graphics page" is not found in "Graphics page.
// Widescreen, checkbox, ticked".
bool heard(std::vector<Said> const& said, std::string const& text) {
    for (Said const& s : said)
        if (s.text == text) return true;
    return false;
}

} // namespace

TEST(LauncherSpeech, ChordTurnsItOnAndFocusMovesAreHeard) {
    launcher_fixture::LauncherFixture f({1280, 800}, false);
    std::vector<Said> said;
    // Puts the recording voice in place of a real one. The string is for the reason when no voice
    // can be opened and is not needed here.
    f.app.openVoice = [&said](std::string&) { return std::make_unique<RecordingVoice>(said); };
    // Turning speech on saves the preference, so the path must point into the test's own folder.
    f.app.preferencesPath = f.scratch.path / "config" / "launcher.ini";
    f.app.state.page = 1;
    f.ui.frame(3);
    EXPECT_TRUE(said.empty()) << "off by default";

    EXPECT_FALSE(f.app.handleEvent(speechChord())) << "the chord is the launcher's, not a page's";
    f.ui.frame(2);
    // Stops here if too little was said, since the next line reads the second entry.
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[1], (Said{"Speech on", Urgency::queue}));
    // The page's name stands alone because no control has the focus yet.
    EXPECT_TRUE(heard(said, "Graphics page")) << ::testing::PrintToString(said);
    EXPECT_TRUE(launcher::loadLauncherPreferences(f.app.preferencesPath).speech);

    // The keyboard reaches the page list as one area first.
    said.clear();
    f.ui.press(ImGuiKey_Tab);
    f.ui.frame(2);
    EXPECT_TRUE(heard(said, "Navigation, area, press Enter to go in")) << ::testing::PrintToString(said);

    // By pad: the next page opens at its first control, which is said with
    // the page's name; the d-pad goes on from there.
    said.clear();
    f.ui.pad(ImGuiKey_GamepadR1);
    f.ui.frame(2);
    EXPECT_TRUE(heard(said, "Audio page. Volume, slider, 100 percent")) << ::testing::PrintToString(said);
    // Back to the page the test started on, which again opens at its first control.
    f.ui.pad(ImGuiKey_GamepadL1);
    f.ui.frame(2);
    EXPECT_TRUE(heard(said, "Graphics page. Widescreen (experimental), checkbox, not ticked"))
        << ::testing::PrintToString(said);
    // Ticks the checkbox in focus. The page has not changed, so only the control is said.
    f.ui.pad(ImGuiKey_GamepadFaceDown);
    f.ui.frame(2);
    EXPECT_TRUE(heard(said, "Widescreen (experimental), checkbox, ticked")) << ::testing::PrintToString(said);
    // Steps down until the preset list is heard. The limit of 12 ends the walk if it never is, and
    // the check after the loop then fails with the transcript.
    for (int i = 0; i < 12 && !heard(said, "Quality preset, list, Custom"); ++i) {
        f.ui.pad(ImGuiKey_GamepadDpadDown);
        f.ui.frame(2);
    }
    // Passed on the way down, so it must have been said before the walk ended.
    EXPECT_TRUE(heard(said, "Aspect ratio, list, 16:9")) << ::testing::PrintToString(said);
    EXPECT_TRUE(heard(said, "Quality preset, list, Custom")) << ::testing::PrintToString(said);
    // Everything since the last clear came from moving about or ticking, and each of those must
    // cut off the words before it, or the voice would lag behind the player.
    for (Said const& s : said) EXPECT_EQ(s.urgency, Urgency::interrupt) << s;

    said.clear();
    EXPECT_FALSE(f.app.handleEvent(speechChord()));
    f.ui.frame(3);
    // The whole transcript of turning speech off: the current words are silenced first, then the
    // farewell is queued. In the other order the silence would swallow it.
    EXPECT_EQ(said, (std::vector<Said>{{"<hush>", Urgency::interrupt}, {"Speech off", Urgency::queue}}));
    EXPECT_FALSE(launcher::loadLauncherPreferences(f.app.preferencesPath).speech);
}

TEST(LauncherSpeech, SilentWithoutAVoiceAndStillWorks) {
    launcher_fixture::LauncherFixture f({1280, 800}, false);
    int opened = 0;
    // Stands for a machine without speech: it counts the attempts, gives a reason and returns no
    // voice.
    f.app.openVoice = [&opened](std::string& why) {
        ++opened;
        why = "no speech-dispatcher here";
        return std::unique_ptr<launcher::Voice>();
    };
    f.app.handleEvent(speechChord());
    f.ui.frame(2);
    // Off and on again. With the first chord that makes two times on, yet the opener may run only
    // once.
    f.app.handleEvent(speechChord());
    f.app.handleEvent(speechChord());
    f.ui.frame(2);
    EXPECT_EQ(opened, 1) << "tried once, and said once in the log";
    // The setting stays on even though no voice could be opened.
    EXPECT_TRUE(f.app.speaking());
}

// A walk through every page by pad, as a player who cannot see does it: each
// page is named as it opens, and every control the d-pad reaches is said with
// a label, never as a bare kind. The transcript is printed for reading.
TEST(LauncherSpeech, EveryPageAndControlIsNamedOnAWalkByPad) {
    launcher_fixture::LauncherFixture f({1280, 800}, false);
    std::vector<Said> said;
    f.app.openVoice = [&said](std::string&) { return std::make_unique<RecordingVoice>(said); };
    f.app.state.page = 0;
    f.ui.frame(2);
    f.app.setSpeech(true, false);
    f.ui.frame(2);
    // The first page is open already, so the shoulder button is pressed only from the second one
    // on. `said` is not cleared between pages, as the whole transcript is checked at the end.
    for (std::size_t page = 0; page < launcher::pageLabels.size(); ++page) {
        if (page > 0) f.ui.pad(ImGuiKey_GamepadR1);
        f.ui.frame(2);
        // A fixed number of steps, since the walk does not know how many controls a page has.
        for (int step = 0; step < 14; ++step) {
            f.ui.pad(ImGuiKey_GamepadDpadDown);
            f.ui.frame(2);
        }
        std::string const name = std::string(launcher::pageLabels[page]) + " page";
        bool named = false;
        // Compared by its start, because the first control may follow the name in the same saying.
        for (Said const& s : said) named = named || s.text.starts_with(name);
        EXPECT_TRUE(named) << name << " was not said";
    }
    for (Said const& s : said) {
        std::printf("%s\n", ::testing::PrintToString(s).c_str());
        // A missing label leaves the kind alone, either as the whole saying or after the page's
        // name, as in "Audio page. button".
        for (char const* bare : {"button", "checkbox", "slider", "list", "section"})
            EXPECT_FALSE(s.text == bare || s.text.ends_with(std::string(". ") + bare)) << "no label in: " << s.text;
    }
}

TEST(LauncherSpeech, ADialogIsReadOnceWhenItOpens) {
    launcher_fixture::LauncherFixture f({1280, 800}, false);
    std::vector<Said> said;
    f.app.openVoice = [&said](std::string&) { return std::make_unique<RecordingVoice>(said); };
    f.app.state.page = 2;
    f.app.setSpeech(true, false);
    f.ui.frame(3);
    // Drops what was said on opening the page, so that only the dialog and what follows it are
    // counted.
    said.clear();
    // Unsaved changes make the close request open the question.
    f.app.state.dirty = true;
    SDL_Event close{};
    close.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
    // Hands the close request over between the launcher's two calls at the start of a frame. The
    // exchange leaves a zeroed event behind, so only the first of the four frames gets it and the
    // others show whether the dialog is read again.
    f.ui.before = [&] {
        f.app.beginFrame();
        if (close.type != 0) f.app.handleEvent(std::exchange(close, SDL_Event{}));
        f.app.beforeFrame();
    };
    f.ui.frame(4);
    std::vector<Said> dialogs;
    // Moves of the focus interrupt and the dialog is queued, so the urgency picks it out even if a
    // button in it is also said.
    for (Said const& s : said)
        if (s.urgency == Urgency::queue) dialogs.push_back(s);
    ASSERT_EQ(dialogs.size(), 1u) << ::testing::PrintToString(said);
    // Title, question and the names of the buttons in one saying, so the player knows the choices
    // before moving to them.
    EXPECT_EQ(dialogs[0].text, "Unsaved changes Save your settings before closing? Save and close, Discard, Cancel");
}
