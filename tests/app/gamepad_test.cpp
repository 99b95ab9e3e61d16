// The whole frame driven by a gamepad alone, through ImGui's gamepad keys as
// the SDL backend feeds them: every kind of control on every page is reached
// with the d-pad and used with the face buttons.
#include "app/launcher.hpp"
#include "cheats/catalogue.hpp"
#include "tests/support/test_files.hpp"
#include "ui/gamepad.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using launcher::Launcher;
using test_files::TempDir;

// The hints line of a generic pad, with nothing to play yet.
constexpr char const* padHints = "A  Select     B  Back     LB / RB  Page";

// Tests address these by position: entry 0 is a ranged number starting at 3, entry 1 a choice
// between Low (1) and High (10), entry 2 one that cannot be used and shows a reason. Reordering
// the text breaks those indices.
constexpr char const* cheatText = "[Stats\\Max HP]\n"
                                  "OptionRange = 1:9999\n"
                                  "Value = 3\n"
                                  "80012340 ????\n"
                                  "[Level]\n"
                                  "Option = Low: 1\n"
                                  "Option = High: 10\n"
                                  "8001A020 00??\n"
                                  "[Broken]\n"
                                  "Type = Assembly\n"
                                  "80012340 0001\n";

// Members are built in the order declared and destroyed in reverse. The scratch directory must
// come first because the paths below derive from it, and the harness last because its callbacks
// use the launcher.
struct PadFixture {
    TempDir scratch;
    std::string const ws = scratch.path.string();
    launcher::ActionRunner runner{"/bin/sh", ACTIONS_FIXTURES "/backend.sh", ws};
    launcher::SetupProgress progress{scratch.path / "launcher-process.log"};
    launcher::CoverImage cover;
    Launcher app{ws, runner, progress, cover, nullptr, launcher::makePageContext(1.0f)};
    std::vector<SDL_Event> events;
    // The handheld's screen.
    uitest::Harness ui{[this] { app.draw(); }, 1280, 800};

    PadFixture() {
        app.state.preferencesLoaded = true;
        app.stores.cheats = launcher::parseCheats(cheatText);
        // Plays the part of the main loop ahead of the drawing: begin the frame, hand over the
        // events, then the last step before ImGui starts. Events are cleared once delivered, so
        // one pushed by a test reaches the launcher a single time, on the next frame.
        ui.before = [this] {
            app.beginFrame();
            for (SDL_Event const& e : events) app.handleEvent(e);
            events.clear();
            app.beforeFrame();
        };
        // One frame is drawn up front so that tests have items to look for before their first
        // press.
        ui.frame();
    }

    // A destructor's body runs before the members are destroyed, so the file is gone before the
    // runner is. Removing a file that does not exist is not an error.
    ~PadFixture() { fs::remove(scratch.path / "hold"); }

    // Shoulder presses until `page` shows, as a player would.
    void openPage(int page) {
        // No press is made when the page already shows. The limit turns a broken page switch into
        // a failed assertion instead of an endless loop. Pages wrap around, so pressing right
        // alone also gets to lower page numbers.
        for (int i = 0; i < 6 && app.state.page != page; ++i) ui.pad(ImGuiKey_GamepadR1);
        ASSERT_EQ(app.state.page, page);
    }

    // The d-pad to `label`, failing when it cannot get there.
    void reach(std::string const& label) {
        // padTo gives the number of presses, or a negative number when the label was not reached.
        // A failed ASSERT here leaves this helper only; the calling test runs on.
        int const presses = ui.padTo(label);
        ASSERT_GE(presses, 0) << "the pad cannot reach \"" << label << "\"";
        uitest::Item const* focus = ui.padFocus();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus->visible) << "\"" << label << "\" has the focus but is scrolled out of view";
    }
};

// One row of the table below. The test runs prepare if there is one, opens the page, moves to the
// control, then calls use and check.
struct PadCase {
    char const* name;
    int page;
    char const* control;
    std::function<void(PadFixture&)> use;
    std::function<void(PadFixture&)> check;
    std::function<void(PadFixture&)> prepare = nullptr; // before the page opens
};

// Presses the keys one after another; the two extra frames let the launcher act on the last one
// before anything is checked.
void tap(PadFixture& f, std::initializer_list<ImGuiKey> keys) {
    for (ImGuiKey key : keys) f.ui.pad(key);
    f.ui.frame(2);
}

// Frames until the running action ends, with a deadline for a loaded machine.
void finishAction(PadFixture& f) {
    // A steady clock is not moved by changes to the system time. If the deadline passes, the loop
    // ends and the expectation below reports the action as still running, so a stuck script cannot
    // hang the test.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (f.runner.isBusy() && std::chrono::steady_clock::now() < deadline) f.ui.frame();
    f.ui.frame(2);
    EXPECT_FALSE(f.runner.isBusy());
}

// Rows share no state, as the test builds a new fixture for each. The lambdas therefore rely on
// default settings unless their row has a prepare step.
std::vector<PadCase> const padCases = {
    {"graphics check box", 1, "Widescreen (experimental)", [](PadFixture& f) { tap(f, {ImGuiKey_GamepadFaceDown}); },
     [](PadFixture& f) {
         EXPECT_TRUE(f.app.stores.settings.widescreen);
         EXPECT_TRUE(f.app.state.dirty);
     }},
    {"graphics combo entry", 1, "Display mode",
     [](PadFixture& f) {
         // The first press opens the list, down moves one entry on and the second press picks it.
         // Windowed is the starting value, so the entry after it must be fullscreen.
         tap(f, {ImGuiKey_GamepadFaceDown, ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadFaceDown});
     },
     [](PadFixture& f) { EXPECT_TRUE(f.app.stores.settings.fullscreen); }},
    {"collapsing header and slider", 1, "View",
     [](PadFixture& f) {
         // The slider can be reached once the header is open. There the first press starts
         // adjusting, right raises the value and the last press ends the adjustment.
         tap(f, {ImGuiKey_GamepadFaceDown});
         f.reach("Field of view");
         tap(f, {ImGuiKey_GamepadFaceDown, ImGuiKey_GamepadDpadRight, ImGuiKey_GamepadFaceDown});
     },
     [](PadFixture& f) {
         launcher::Settings const defaults;
         // Compared with the default rather than a fixed number, so the slider's step size may
         // change freely.
         EXPECT_GT(f.app.stores.settings.fieldOfView, defaults.fieldOfView);
     }},
    {"audio slider", 2, "Volume",
     [](PadFixture& f) {
         tap(f, {ImGuiKey_GamepadFaceDown, ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadFaceDown});
     },
     [](PadFixture& f) {
         launcher::Settings const defaults;
         EXPECT_LT(f.app.stores.settings.volume, defaults.volume);
     }},
    {"key capture armed and cancelled", 3, "##up.0",
     [](PadFixture& f) {
         // The press that activates the button must arm the capture without being taken as its
         // answer. A pad has no key to offer, so a notice is shown and B gives up.
         f.ui.pad(ImGuiKey_GamepadFaceDown);
         EXPECT_TRUE(f.app.capture.armed());
         EXPECT_TRUE(f.ui.shows(launcher::padCaptureNotice));
         tap(f, {ImGuiKey_GamepadFaceRight});
     },
     [](PadFixture& f) {
         EXPECT_FALSE(f.app.capture.armed());
         // Cancelling must bind nothing, so there is nothing to save.
         EXPECT_FALSE(f.app.state.dirty);
     }},
    {"mouse button combo", 3, "Left mouse button",
     [](PadFixture& f) {
         tap(f, {ImGuiKey_GamepadFaceDown, ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadFaceDown});
     },
     [](PadFixture& f) {
         EXPECT_TRUE(f.app.state.dirty);
         // Any action other than the starting one passes; the order of the list is not fixed here.
         // This is why the row loads the default keyboard first.
         EXPECT_NE(f.app.stores.keyboard.mouse[0], "triangle");
     },
     [](PadFixture& f) { f.app.stores.keyboard = launcher::defaultKeyboard(); }},
    {"controller mapping combo", 3, "Controller bindings",
     [](PadFixture& f) {
         tap(f, {ImGuiKey_GamepadFaceDown}); // the header opens
         f.reach("##source");
         tap(f, {ImGuiKey_GamepadFaceDown, ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadFaceDown});
     },
     [](PadFixture& f) {
         // The whole set of buttons is compared, so it does not matter which binding the first
         // source belongs to.
         EXPECT_NE(f.app.stores.bindings.buttons, launcher::defaultBindings().buttons);
         EXPECT_TRUE(f.app.state.dirty);
     }},
    {"button under a collapsing header", 3, "Restore default controller bindings",
     [](PadFixture& f) { tap(f, {ImGuiKey_GamepadFaceDown}); },
     [](PadFixture& f) { EXPECT_EQ(f.app.stores.bindings.buttons, launcher::defaultBindings().buttons); },
     [](PadFixture& f) {
         // One binding is emptied so that restoring has something to repair; with the defaults
         // untouched the check would pass without the button working.
         f.app.stores.bindings.buttons[0] = "";
         // The button lies under a header that must be opened first, so the page is opened here
         // already. The test's own openPage then finds the page showing and presses nothing.
         f.openPage(3);
         f.reach("Controller bindings");
         tap(f, {ImGuiKey_GamepadFaceDown});
     }},
    {"cheat ticked", 4, "##on", [](PadFixture& f) { tap(f, {ImGuiKey_GamepadFaceDown}); },
     [](PadFixture& f) { EXPECT_TRUE(f.app.stores.cheats.entries[0].enabled); }},
    {"cheat option combo", 4, "##value",
     [](PadFixture& f) {
         tap(f, {ImGuiKey_GamepadFaceDown});
         // Checked between the presses because a list that failed to open would turn the following
         // down into an ordinary move of the focus.
         EXPECT_TRUE(ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId));
         tap(f, {ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadFaceDown});
     },
     [](PadFixture& f) {
         EXPECT_EQ(f.app.stores.cheats.entries[1].value, 10u) << "\"High\" chosen";
         EXPECT_TRUE(f.app.state.dirty);
     },
     [](PadFixture& f) {
         // Starting from Low (1), one step down lands on High, so the value goes from 1 to 10.
         f.app.stores.cheats.entries[1].enabled = true;
         f.app.stores.cheats.entries[1].value = 1;
     }},
    {"Browse opens the launcher's file browser", launcher::setupPage, "Browse##disc",
     [](PadFixture& f) {
         // A pad cannot drive the system's dialog: the launcher's own opens.
         tap(f, {ImGuiKey_GamepadFaceDown});
         EXPECT_TRUE(f.app.form.browser.isOpen());
         // The count of open dialogs must follow the browser: 1 while it is open, and 0 once a
         // frame has run after the cancel.
         EXPECT_EQ(f.app.form.openDialogs, 1);
         f.app.form.browser.cancel();
         f.ui.frame();
     },
     [](PadFixture& f) {
         EXPECT_FALSE(f.app.form.browser.isOpen());
         EXPECT_EQ(f.app.form.openDialogs, 0);
         EXPECT_EQ(f.app.state.notice, "");
     }},
    {"Save settings in the footer", 1, "Save settings",
     [](PadFixture& f) {
         tap(f, {ImGuiKey_GamepadFaceDown});
         // Asked before waiting, which ties the press to the save action; the file and the cleared
         // dirty flag are checked after it ends.
         EXPECT_EQ(f.runner.action(), "save");
         finishAction(f);
     },
     [](PadFixture& f) {
         EXPECT_TRUE(fs::exists(f.scratch.path / "build-release" / "settings.toml"));
         EXPECT_FALSE(f.app.state.dirty);
     },
     [](PadFixture& f) { f.app.state.dirty = true; }},
};

// Adds nothing of its own; it gives the parameterised tests a suite name.
class PadReachesEveryControl : public testing::TestWithParam<PadCase> {};

TEST_P(PadReachesEveryControl, AndUsesIt) {
    PadCase const& c = GetParam();
    PadFixture f;
    // Runs ahead of openPage so that the page is first drawn with the prepared state.
    if (c.prepare) c.prepare(f);
    f.openPage(c.page);
    f.reach(c.control);
    c.use(f);
    c.check(f);
}

INSTANTIATE_TEST_SUITE_P(Pages, PadReachesEveryControl, testing::ValuesIn(padCases),
                         [](testing::TestParamInfo<PadCase> const& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "graphics check box" becomes "graphics_check_box". Two
                             // rows whose names differ in punctuation alone would clash, and names
                             // must be unique.
                             std::string name = param.param.name;
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(Gamepad, ShouldersSwitchPagesWrappingAround) {
    PadFixture f;
    // Starting on page 0 makes the left shoulder wrap to the setup page at once, and the right one
    // wrap back.
    ASSERT_EQ(f.app.state.page, 0);
    f.ui.pad(ImGuiKey_GamepadL1);
    EXPECT_EQ(f.app.state.page, launcher::setupPage);
    f.ui.pad(ImGuiKey_GamepadR1);
    EXPECT_EQ(f.app.state.page, 0);
    f.ui.pad(ImGuiKey_GamepadR1);
    EXPECT_EQ(f.app.state.page, 1);
}

TEST(Gamepad, APageOpenedByPadFocusesItsFirstControl) {
    PadFixture f;
    // Play game is disabled without a build, and a disabled button cannot be the first control to
    // get the focus.
    f.app.state.buildReady = true;
    f.ui.pad(ImGuiKey_GamepadL1); // Disc setup
    f.ui.frame();
    ASSERT_NE(f.ui.padFocus(), nullptr);
    // A child window's name in ImGui contains its parent's, so a part of the name is searched for.
    // It tells the page's area from the page list.
    EXPECT_NE(f.ui.padFocus()->window.find("/Content"), std::string::npos) << f.ui.padFocus()->window;
    f.ui.pad(ImGuiKey_GamepadR1); // Play
    f.ui.frame();
    ASSERT_NE(f.ui.padFocus(), nullptr);
    EXPECT_EQ(f.ui.padFocus()->id, f.ui.item("Play game").id);
}

TEST(Gamepad, ThePadPickedUpAtLaunchStartsOnThePagesFirstControl) {
    PadFixture f;
    f.app.state.buildReady = true;
    f.ui.frame();
    // The first press must bring up the focus on the first control, not move on from it to the
    // second.
    f.ui.pad(ImGuiKey_GamepadDpadDown);
    ASSERT_NE(f.ui.padFocus(), nullptr);
    EXPECT_EQ(f.ui.padFocus()->id, f.ui.item("Play game").id);
}

TEST(Gamepad, MainButtonsShowUnscrolledOnAHandheldScreenWithTheHints) {
    PadFixture f;
    f.ui.pad(ImGuiKey_GamepadL1);
    EXPECT_TRUE(f.ui.shows(padHints));
    // Visible means without scrolling at the fixture's 1280 x 800, so a page that grows too tall
    // fails here.
    EXPECT_TRUE(f.ui.item("Install game").visible);
    f.ui.pad(ImGuiKey_GamepadR1);
    EXPECT_TRUE(f.ui.item("Play game").visible);
}

TEST(Gamepad, HintsShowWhileThePadWasLastUsed) {
    PadFixture f;
    EXPECT_FALSE(f.ui.shows(padHints));
    f.ui.pad(ImGuiKey_GamepadDpadDown);
    EXPECT_TRUE(f.ui.shows(padHints));
    f.ui.moveMouse(ImVec2(400, 300));
    EXPECT_FALSE(f.ui.shows(padHints));
    // Brings the hints back, so that the arrow key after it has something to hide.
    f.ui.pad(ImGuiKey_GamepadDpadDown);
    f.ui.press(ImGuiKey_DownArrow);
    EXPECT_FALSE(f.ui.shows(padHints));
}

TEST(Gamepad, StartPlaysOnlyWhenPlayGameIsEnabled) {
    PadFixture f;
    f.ui.pad(ImGuiKey_GamepadStart);
    EXPECT_FALSE(f.runner.isBusy()) << "no build: Play game is disabled";
    // An empty action shows that nothing was started, which isBusy alone could miss if an action
    // had already ended.
    EXPECT_EQ(f.runner.action(), "");
    f.app.state.buildReady = true;
    // Moves off the Play page first: Start must work from any page, not just where the button is.
    f.ui.pad(ImGuiKey_GamepadR1);
    f.ui.pad(ImGuiKey_GamepadStart);
    // The workspace holds no game, so the play may already have failed and
    // been collected by the frames the press took; either way it started.
    EXPECT_EQ(f.runner.action(), "play");
}

TEST(Gamepad, CheatValueStepsByPad) {
    PadFixture f;
    f.app.stores.cheats.entries[0].enabled = true;
    f.openPage(4);
    f.reach("+");
    // Both presses act without moving the focus in between: 3 becomes 5, and one press on "-" then
    // makes it 4.
    tap(f, {ImGuiKey_GamepadFaceDown, ImGuiKey_GamepadFaceDown});
    EXPECT_EQ(f.app.stores.cheats.entries[0].value, 5u);
    f.reach("-");
    tap(f, {ImGuiKey_GamepadFaceDown});
    EXPECT_EQ(f.app.stores.cheats.entries[0].value, 4u);
}

TEST(Gamepad, TheDpadMovesBetweenTheNavigationAndThePage) {
    PadFixture f;
    f.openPage(1);
    f.reach("Widescreen (experimental)");
    // Left from a control of the page crosses into the page list, and right crosses back. In
    // between, moving to Audio does not open it; the press does.
    f.ui.pad(ImGuiKey_GamepadDpadLeft);
    ASSERT_NE(f.ui.padFocus(), nullptr);
    EXPECT_NE(f.ui.padFocus()->window.find("/Navigation"), std::string::npos) << f.ui.padFocus()->window;
    f.reach("Audio");
    tap(f, {ImGuiKey_GamepadFaceDown});
    EXPECT_EQ(f.app.state.page, 2);
    f.ui.pad(ImGuiKey_GamepadDpadRight);
    ASSERT_NE(f.ui.padFocus(), nullptr);
    EXPECT_NE(f.ui.padFocus()->window.find("/Content"), std::string::npos) << f.ui.padFocus()->window;
}

TEST(Gamepad, BLeavesATextFieldKeepingWhatWasTyped) {
    PadFixture f;
    f.openPage(launcher::setupPage);
    f.reach("##Disc path");
    tap(f, {ImGuiKey_GamepadFaceDown});
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "A starts typing in the field";
    // As an on-screen keyboard types: text, no keys.
    f.ui.type("/discs/d.bin");
    // In ImGui, cancelling a text field normally restores the old text. For the pad, B has to keep
    // it, since an on-screen keyboard may offer no other way to finish.
    f.ui.pad(ImGuiKey_GamepadFaceRight);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput);
    EXPECT_STREQ(f.app.form.discPath.data(), "/discs/d.bin");
    EXPECT_EQ(f.app.state.page, launcher::setupPage);

    // Escape on a keyboard still takes the typing back.
    tap(f, {ImGuiKey_GamepadFaceDown});
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    f.ui.type("x");
    f.ui.press(ImGuiKey_Escape);
    // Escape goes back to the text the field held when typing began this time, so the path kept by
    // B survives and just the x is lost.
    EXPECT_STREQ(f.app.form.discPath.data(), "/discs/d.bin");
}

TEST(Gamepad, ACheatValueIsTypedAfterA) {
    PadFixture f;
    f.app.stores.cheats.entries[0].enabled = true;
    f.openPage(4);
    f.reach("##value");
    tap(f, {ImGuiKey_GamepadFaceDown});
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "A starts typing in the number's field";
    // Typing replaces the number as a whole. Were it added to the old text, the result would be
    // 377 or 773.
    f.ui.type("77");
    tap(f, {ImGuiKey_GamepadFaceRight});
    EXPECT_FALSE(ImGui::GetIO().WantTextInput);
    EXPECT_EQ(f.app.stores.cheats.entries[0].value, 77u) << "typed over the 3 there before, kept by B";
    EXPECT_TRUE(f.app.state.dirty);
}

TEST(Gamepad, ComboListOpensAndBClosesItUnchanged) {
    PadFixture f;
    f.openPage(1);
    f.reach("Display mode");
    tap(f, {ImGuiKey_GamepadFaceDown});
    EXPECT_TRUE(ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId));
    // Down moves the highlight without choosing anything, so closing with B must leave the display
    // mode as it was.
    tap(f, {ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadFaceRight});
    EXPECT_FALSE(ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId));
    EXPECT_FALSE(f.app.stores.settings.fullscreen);
    EXPECT_EQ(f.app.state.page, 1) << "B in a list does not leave the page";
}

TEST(Gamepad, UnsavedChangesModalIsAnsweredByPad) {
    PadFixture f;
    // With unsaved changes the close request leads to a question instead of ending the launcher.
    f.app.state.dirty = true;
    SDL_Event close{};
    close.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
    f.events.push_back(close);
    f.ui.frame(2);
    ASSERT_TRUE(f.ui.shows("Save your settings before closing?"));
    // B is Cancel: the launcher stays, with its changes.
    tap(f, {ImGuiKey_GamepadFaceRight});
    EXPECT_FALSE(f.ui.shows("Save your settings before closing?"));
    EXPECT_TRUE(f.app.keepRunning());
    f.ui.pad(ImGuiKey_GamepadL1);
    EXPECT_EQ(f.app.state.page, launcher::setupPage) << "the pad works again after the modal";

    // The request is sent again because Cancel dropped the first one; the question must come up a
    // second time.
    f.events.push_back(close);
    f.ui.frame(2);
    ASSERT_GE(f.ui.padTo("Discard"), 0);
    // The loop ends in the frame that sees the press.
    ImGui::GetIO().AddKeyEvent(ImGuiKey_GamepadFaceDown, true);
    f.ui.frame();
    EXPECT_FALSE(f.app.keepRunning());
}

// A column of buttons under the pad alone, to time how the focus moves.
struct Column {
    // Steering runs ahead of the window in the frame, as its changes to the navigation input have
    // to be in place before items are drawn. A hundred buttons in a window 400 high leave plenty
    // to scroll.
    uitest::Harness ui{[] {
                           launcher::steerPadNavigation();
                           ImGui::SetNextWindowPos(ImVec2(0, 0));
                           ImGui::SetNextWindowSize(ImVec2(300, 400));
                           ImGui::Begin("Column");
                           for (int i = 0; i < 100; ++i) ImGui::Button(("Button " + std::to_string(i)).c_str());
                           ImGui::End();
                       },
                       400, 500};

    Column() {
        ImGuiIO& io = ImGui::GetIO();
        // ImGui navigates by pad only with both flags set: one says the application wants it, the
        // other that a gamepad is present.
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
        io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
        ui.frame(2);
        ui.pad(ImGuiKey_GamepadDpadUp); // the focus starts on the first button
        ui.frame(2);
    }

    int focused() const {
        uitest::Item const* focus = ui.padFocus();
        // The label minus the seven characters of "Button " is the index, so "Button 12" gives 12.
        // Without a focus the answer is -1.
        return focus == nullptr ? -1 : std::stoi(focus->label.substr(7));
    }

    // Holds `key` (at `value`) for `seconds` of 60 Hz frames; the times, from
    // the first frame held, at which the focus moved. The key's state is
    // offered every frame, as the SDL backend does.
    std::vector<double> hold(ImGuiKey key, double seconds, float value = 1.0f) {
        std::vector<double> moves;
        ImGuiID at = ImGui::GetCurrentContext()->NavId;
        // 0.2 seconds make 12 frames and 2.0 make 120. Times count from 0, so a move in the first
        // frame is recorded as 0.0.
        int const frames = static_cast<int>(seconds * 60.0);
        for (int i = 0; i < frames; ++i) {
            ImGui::GetIO().AddKeyAnalogEvent(key, true, value);
            ui.frame();
            if (ImGui::GetCurrentContext()->NavId != at) moves.push_back(i / 60.0);
            at = ImGui::GetCurrentContext()->NavId;
        }
        // Letting go and running a few frames ends the hold, so that the next call starts as a new
        // press and not as a continued repeat.
        ImGui::GetIO().AddKeyAnalogEvent(key, false, 0.0f);
        ui.frame(3);
        return moves;
    }
};

TEST(PadSteering, AHeldDirectionStepsAtAReadingPace) {
    Column c;
    ASSERT_EQ(c.focused(), 0);
    std::vector<double> const moves = c.hold(ImGuiKey_GamepadDpadDown, 2.0);
    // The rate below divides by the time between the second and the last move, which would be zero
    // with two moves.
    ASSERT_GE(moves.size(), 3u);
    EXPECT_LT(moves[0], 0.05) << "the press itself steps at once";
    EXPECT_NEAR(moves[1] - moves[0], launcher::padRepeatDelay, 0.04) << "then waits before repeating";
    // Over the rest of the hold: 8 to 10 steps a second.
    double const rate = static_cast<double>(moves.size() - 2) / (moves.back() - moves[1]);
    EXPECT_GE(rate, 8.0);
    EXPECT_LE(rate, 10.0);
    EXPECT_EQ(c.focused(), static_cast<int>(moves.size())) << "one button per step";

    // A tap is one step, however many frames it spans.
    int const before = c.focused();
    c.ui.pad(ImGuiKey_GamepadDpadUp);
    c.ui.frame(10);
    EXPECT_EQ(c.focused(), before - 1);
}

TEST(PadSteering, TheKeyboardKeepsItsOwnRepeat) {
    Column c;
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    std::vector<double> const moves = c.hold(ImGuiKey_DownArrow, 1.0);
    // ImGui's arrow repeat for the focus runs at over 20 a second.
    EXPECT_GT(moves.size(), 15u);
}

TEST(PadSteering, TheLeftStickMovesTheFocusAndTheRightStickScrolls) {
    Column c;
    // Barely tilted: nothing.
    EXPECT_TRUE(c.hold(ImGuiKey_GamepadLStickDown, 0.5, 0.3f).empty());
    // A fifth of a second is too short for a repeat to begin, so exactly one step is expected.
    std::vector<double> const moves = c.hold(ImGuiKey_GamepadLStickDown, 0.2, 0.9f);
    EXPECT_EQ(moves.size(), 1u);
    EXPECT_EQ(c.focused(), 1);
    ImGuiWindow* const window = ImGui::FindWindowByName("Column");
    ASSERT_NE(window, nullptr);
    // The focus has gone to the second button, which is in view already, so any scrolling would be
    // the stick's own doing.
    EXPECT_EQ(window->Scroll.y, 0.0f) << "the left stick no longer scrolls";

    c.hold(ImGuiKey_GamepadRStickDown, 0.5, 1.0f);
    EXPECT_GT(window->Scroll.y, 0.0f) << "the right stick scrolls";
}

TEST(Gamepad, TheFocusStaysOnInstallAsItBecomesRebuild) {
    PadFixture f;
    f.openPage(launcher::setupPage);
    std::snprintf(f.app.form.discPath.data(), f.app.form.discPath.size(), "/discs/d.bin");
    f.reach("Install game");
    // ImGui keeps the focus by id, and an id normally comes from the label. The button needs an id
    // that does not depend on its text, or the new name would make it a different item and the
    // focus would be lost.
    ImGuiID const install = f.ui.padFocus()->id;
    f.app.state.buildReady = true;
    f.ui.frame(2);
    ASSERT_NE(f.ui.find("Rebuild game"), nullptr);
    ASSERT_NE(f.ui.padFocus(), nullptr) << "the renamed button lost the focus";
    EXPECT_EQ(f.ui.padFocus()->id, install);
}

TEST(Gamepad, AfterAnActionThePagesMainControlHasTheFocusBack) {
    PadFixture f;
    f.app.state.buildReady = true;
    f.ui.pad(ImGuiKey_GamepadDpadDown); // Play, its first control focused
    // The focus is put outside the page on purpose. Had it stayed on Play game, the last check
    // could not tell a returned focus from one that did not move.
    f.reach("Graphics");                // in the page list
    f.ui.pad(ImGuiKey_GamepadStart);
    EXPECT_EQ(f.runner.action(), "play");
    finishAction(f);
    ASSERT_NE(f.ui.padFocus(), nullptr);
    EXPECT_EQ(f.ui.padFocus()->id, f.ui.item("Play game").id) << f.ui.padFocus()->label;
}

TEST(Gamepad, BOnAPageGoesBackToThePageList) {
    PadFixture f;
    f.openPage(2);
    f.reach("Volume");
    f.ui.pad(ImGuiKey_GamepadFaceRight);
    f.ui.frame();
    ASSERT_NE(f.ui.padFocus(), nullptr) << "B only hid the focus";
    // Audio is the list entry of the page that is open, so B lands there and not at the top of the
    // list. The page itself stays open.
    EXPECT_EQ(f.ui.padFocus()->id, f.ui.item("Audio").id);
    EXPECT_EQ(f.app.state.page, 2);
}

TEST(Gamepad, OnANintendoPadTheRightHandAConfirms) {
    PadFixture f;
    // The keys name positions: FaceDown is the lower button, printed B on this pad, and FaceRight
    // the one printed A. The layout is set for the input and also in the page context, as both the
    // presses and the hints are checked.
    launcher::usePadLayout(launcher::padLayout(SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO));
    f.app.context.pad = launcher::padLayout(SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO);
    f.openPage(1);
    f.reach("Widescreen (experimental)");
    tap(f, {ImGuiKey_GamepadFaceDown}); // printed B: back, not a tick
    EXPECT_FALSE(f.app.stores.settings.widescreen);
    // Leaves the page and opens it again, so the second half does not depend on where B put the
    // focus.
    f.openPage(0);
    f.openPage(1);
    f.reach("Widescreen (experimental)");
    tap(f, {ImGuiKey_GamepadFaceRight}); // printed A
    EXPECT_TRUE(f.app.stores.settings.widescreen);
    // The hints name the printed letters, so the line starts like the generic one, while the
    // shoulders read L and R.
    EXPECT_TRUE(f.ui.shows("A  Select     B  Back     L / R  Page")) << f.ui.text();
}

TEST(Gamepad, HintsSayWhatThePadDoesNow) {
    PadFixture f;
    f.openPage(1);
    f.reach("Widescreen (experimental)");
    EXPECT_TRUE(f.ui.shows(padHints));
    EXPECT_FALSE(f.ui.shows("Play game")) << "nothing installed: Start does nothing";
    f.reach("Display mode");
    tap(f, {ImGuiKey_GamepadFaceDown});
    EXPECT_TRUE(f.ui.shows("A  Select     B  Close")) << f.ui.text();
    // The list has to be closed first, as the shoulders are to change the page next.
    tap(f, {ImGuiKey_GamepadFaceRight});
    f.openPage(2);
    f.reach("Volume");
    // A slider adds its own hint as soon as it has the focus, before adjusting begins.
    EXPECT_TRUE(f.ui.shows("Left / Right  Adjust")) << f.ui.text();

    f.openPage(launcher::setupPage);
    f.reach("##Disc path");
    tap(f, {ImGuiKey_GamepadFaceDown});
    EXPECT_TRUE(f.ui.shows("B  Done typing")) << f.ui.text();
    tap(f, {ImGuiKey_GamepadFaceRight});

    // The page does not change here: the Start hint depends on there being something to play, not
    // on the Play page being open.
    f.app.state.buildReady = true;
    f.ui.frame();
    EXPECT_TRUE(f.ui.shows("Start  Play game")) << f.ui.text();
}

// Walks every control of the page with the d-pad, down and back up; every
// item the focus rested on.
std::vector<uitest::Item> walk(PadFixture& f) {
    // Holds copies, as the harness is asked for the focus anew after each press. Fifty presses
    // each way may pass the same control many times, so the result contains duplicates; moments
    // without a focus are skipped.
    std::vector<uitest::Item> seen;
    for (ImGuiKey key : {ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadDpadUp})
        for (int i = 0; i < 50; ++i) {
            f.ui.pad(key);
            if (uitest::Item const* focus = f.ui.padFocus()) seen.push_back(*focus);
        }
    return seen;
}

bool anyLabelled(std::vector<uitest::Item> const& items, char const* label) {
    return std::any_of(items.begin(), items.end(), [&](uitest::Item const& i) { return i.labelled(label); });
}

TEST(Gamepad, TheDpadSkipsTableHeadersAndReachesWhyACheatCannotBeUsed) {
    PadFixture f;
    f.openPage(3);
    // Makes sure that the header is really drawn. Without it, the expectation that the walk does
    // not meet it would pass on an empty page too.
    ASSERT_NE(f.ui.find("Action"), nullptr);
    EXPECT_FALSE(anyLabelled(walk(f), "Action"));

    f.openPage(4);
    ASSERT_NE(f.ui.find("Cheat"), nullptr);
    std::vector<uitest::Item> const seen = walk(f);
    EXPECT_FALSE(anyLabelled(seen, "Cheat"));
    EXPECT_FALSE(anyLabelled(seen, "Notes"));
    EXPECT_TRUE(anyLabelled(seen, "##reason")) << "why a cheat cannot be used is out of the pad's reach";
    // Goes beyond the walk by checking that the reason is also scrolled into view when it has the
    // focus.
    f.reach("##reason");
}

} // namespace
