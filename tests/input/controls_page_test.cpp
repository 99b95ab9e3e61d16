// The Controls page through ImGui, alone and inside the whole frame: key
// buttons clicked with the mouse and keys pressed as SDL events, the combos,
// the sliders with clicked and typed values, the restore buttons.
#include "app/launcher.hpp"
#include "input/bindings.hpp"
#include "input/controls_page.hpp"
#include "input/key_assignment.hpp"
#include "input/keyboard.hpp"
#include "settings/settings.hpp"
#include "tests/support/test_files.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace launcher;

namespace {

// Slots of the key table; the first sixteen are also the slots of Bindings::buttons. Strafing
// comes on top of those in the key table and has no controller binding.
constexpr std::size_t up = 0, down = 1, left = 2, r1 = 9, selectButton = 15;

// Tall enough that nothing of the page is scrolled out of reach.
constexpr float tall = 2400.0f;

// The page inside a window shaped like the content area.
struct PageFixture {
    // The state the page edits is declared before ui, whose callback reaches it through this, so
    // it is built before the harness and destroyed after it.
    PageContext context = makePageContext(1.0f);
    Keyboard keyboard = defaultKeyboard();
    Bindings bindings = defaultBindings();
    Settings settings;
    KeyCapture capture;
    bool dirty = false;
    // The window name "Content" is what the failed-load test filters items by, so the two have to
    // change together.
    uitest::Harness ui{[this] {
                           ImGui::SetNextWindowPos(ImVec2(0, 0));
                           ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
                           ImGui::Begin("Content", nullptr, ImGuiWindowFlags_NoDecoration);
                           drawControlsPage(context, keyboard, bindings, settings, capture, dirty);
                           ImGui::End();
                       },
                       760, tall};

    // Without loaded preferences the page disables its widgets. The first frame gives the tests
    // items to look up and click.
    PageFixture() {
        context.preferencesLoaded = true;
        ui.frame();
    }

    // A click on the header toggles it, so it is clicked only while no source combo is showing. A
    // failed ASSERT leaves just this helper, not the test that called it.
    void openControllerBindings() {
        if (sources().empty()) ui.click("Controller bindings");
        ui.frame();
        ASSERT_EQ(sources().size(), 16u);
    }

    // The source combos of the last frame, in slot order.
    std::vector<uitest::Item> sources() const { return ui.findAll("##source"); }

    // Opens a combo and lets its list settle: a popup sizes itself and
    // scrolls to the selected entry over its first frames.
    void open(ImVec2 combo) {
        ui.clickAt(combo);
        ui.frame(3);
    }

    // Opens a combo and picks an entry of its list.
    void choose(ImVec2 combo, char const* entry) {
        open(combo);
        ui.click(entry);
        ui.frame();
    }
};

// The whole frame, fed with SDL events the way main feeds it.
struct FrameFixture {
    // The order of the members matters: the path string, the runner, the progress log and the
    // launcher all depend on the scratch directory, which therefore comes first and is removed
    // last.
    test_files::TempDir scratch;
    std::string const ws = scratch.path.string();
    ActionRunner runner{"/bin/false", "unused", ws};
    SetupProgress progress{scratch.path / "launcher-process.log"};
    CoverImage cover;
    Launcher app{ws, runner, progress, cover, nullptr, makePageContext(1.0f)};
    std::vector<SDL_Event> events;
    std::vector<bool> passedOn; // handleEvent's answer for each event, in order
    uitest::Harness ui{[this] { app.draw(); }, 960, tall};

    FrameFixture() {
        app.state.preferencesLoaded = true;
        // Queued events reach handleEvent between beginFrame and beforeFrame, ahead of the
        // drawing, and are cleared so that each is delivered once. passedOn is not cleared, so a
        // test that wants the answer to its latest key reads back().
        ui.before = [this] {
            app.beginFrame();
            for (SDL_Event const& e : events) passedOn.push_back(app.handleEvent(e));
            events.clear();
            app.beforeFrame();
        };
        ui.frame();
        ui.click("Controls");
    }

    // Only the scancode is filled in and the keycode stays zero, so a name the page shows can come
    // only from the physical position. Each call runs one frame, which also delivers anything
    // queued before it.
    void key(SDL_Scancode scancode, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.scancode = scancode;
        event.key.down = true;
        event.key.repeat = repeat;
        events.push_back(event);
        ui.frame();
    }
};

// ImGui does not display what follows "##", so this id finds the button by action and column
// whatever key name it shows at the moment.
std::string keyButton(std::size_t action, int column) {
    return std::string("##") + actionKey(action) + "." + std::to_string(column);
}

// A row of the key table as the frame's text shows it.
std::string row(char const* action, char const* key, char const* second) {
    // For example, row("R1", "P", "-") gives "| R1 | [ P ] | [ - ] |".
    return std::string("| ") + action + " | [ " + key + " ] | [ " + second + " ] |";
}

Keyboard changed(std::function<void(Keyboard&)> const& edit) {
    Keyboard k = defaultKeyboard();
    edit(k);
    return k;
}

// Whether a filled rectangle of `colour` was drawn inside `rect`: how a
// selected entry of a list looks.
bool filledWithin(ImDrawData const* data, ImRect rect, ImU32 colour) {
    // One vertex of exactly this packed colour, alpha included, inside the rectangle is enough;
    // the shape it belongs to is not looked at.
    for (ImDrawList const* list : data->CmdLists)
        for (ImDrawVert const& v : list->VtxBuffer)
            if (v.col == colour && rect.Contains(v.pos)) return true;
    return false;
}

} // namespace

TEST(ControlsPage, KeyTableShowsTheKeysAndArmsOrClearsByMouse) {
    PageFixture f;
    EXPECT_TRUE(f.ui.shows("| Action | Key | Second key |")) << f.ui.text();
    EXPECT_TRUE(f.ui.shows(row("Move forward", "W", "Up")));
    EXPECT_TRUE(f.ui.shows(row("R1", "-", "-"))) << "no key reads -";
    EXPECT_TRUE(f.ui.shows(row("Main menu (Select)", "Tab", "Right Shift")));
    EXPECT_TRUE(f.ui.shows(row("Strafe right", "D", "-")));
    EXPECT_FALSE(f.ui.shows("Press a key..."));

    // Planted by hand, so that the test can see arming a capture clear it.
    f.capture.controlsNotice = "from an earlier key";
    f.ui.click(keyButton(r1, 0));
    f.ui.frame();
    EXPECT_EQ(f.capture.captureAction, static_cast<int>(r1));
    EXPECT_EQ(f.capture.captureColumn, 0);
    EXPECT_EQ(f.capture.controlsNotice, "") << "a new capture starts without the old notice";
    EXPECT_TRUE(f.ui.shows(row("R1", "Press a key...", "-")));
    EXPECT_FALSE(f.dirty);

    f.ui.click(keyButton(up, 1));
    f.ui.frame();
    EXPECT_EQ(f.capture.captureAction, static_cast<int>(up)) << "a click elsewhere moves the capture";
    EXPECT_EQ(f.capture.captureColumn, 1);
    EXPECT_TRUE(f.ui.shows(row("Move forward", "W", "Press a key...")));
    EXPECT_TRUE(f.ui.shows(row("R1", "-", "-")));

    // Planted again while a capture is armed: clearing a key ends the capture but leaves the
    // notice, unlike starting a new one.
    f.capture.controlsNotice = "kept";
    f.ui.click(keyButton(up, 0), ImGuiMouseButton_Right);
    EXPECT_FALSE(f.capture.armed()) << "a right click ends the capture";
    EXPECT_EQ(f.capture.controlsNotice, "kept");
    EXPECT_TRUE(f.dirty);
    // Here the second column is cleared, so nothing moves and Tab keeps the first place. In the
    // click before, W was removed from the first place and Up moved into it.
    f.ui.click(keyButton(selectButton, 1), ImGuiMouseButton_Right);
    f.ui.frame();
    EXPECT_EQ(f.keyboard, changed([](Keyboard& k) {
                  k.keys[up] = {"Up", ""};
                  k.keys[selectButton] = {"Tab", ""};
              }));
    EXPECT_TRUE(f.ui.shows(row("Move forward", "Up", "-"))) << "the second key moved up";
    EXPECT_TRUE(f.ui.shows(row("Main menu (Select)", "Tab", "-")));
}

TEST(ControlsPage, KeysPressedDuringACaptureThroughTheFrame) {
    struct Press {
        SDL_Scancode scancode;
        bool repeat = false;
    };
    // Each case describes one capture from arming to its outcome. expect edits a copy of the
    // default keyboard, so an empty function means no key may change. dirty is given separately
    // because it does not follow from the keyboard: the F6 case expects it set with all keys as
    // before.
    struct Case {
        char const* name;
        std::size_t action;
        int column;
        std::vector<Press> presses;
        bool armedAfter;
        std::string notice;
        bool dirty;
        std::function<void(Keyboard&)> expect;
        std::string row; // the action's row afterwards
    };
    Case const cases[] = {
        {"binds and ends",
         r1,
         0,
         {{SDL_SCANCODE_P}},
         false,
         "",
         true,
         [](Keyboard& k) {
             k.keys[r1] = {"P", ""};
         },
         row("R1", "P", "-")},
        {"a repeat is dropped and the capture waits on",
         r1,
         0,
         {{SDL_SCANCODE_P, true}},
         true,
         "",
         false,
         [](Keyboard&) {},
         row("R1", "Press a key...", "-")},
        {"a fresh press after repeats binds",
         r1,
         0,
         {{SDL_SCANCODE_P, true}, {SDL_SCANCODE_K}},
         false,
         "",
         true,
         [](Keyboard& k) {
             k.keys[r1] = {"K", ""};
         },
         row("R1", "K", "-")},
        {"Escape cancels",
         up,
         0,
         {{SDL_SCANCODE_ESCAPE}},
         false,
         "",
         false,
         [](Keyboard&) {},
         row("Move forward", "W", "Up")},
        {"a key without a name",
         up,
         0,
         {{SDL_SCANCODE_UNKNOWN}},
         false,
         "That key has no name and cannot be bound.",
         false,
         [](Keyboard&) {},
         row("Move forward", "W", "Up")},
        {"a reserved key",
         up,
         0,
         {{SDL_SCANCODE_F6}},
         false,
         "F6 is reserved and cannot be bound.",
         true,
         [](Keyboard&) {},
         row("Move forward", "W", "Up")},
        {"a key another action holds moves over",
         down,
         0,
         {{SDL_SCANCODE_W}},
         false,
         "W moved from Move forward, which now uses S.",
         true,
         [](Keyboard& k) {
             // The two keys trade places: Move back takes W and its old S goes to Move forward.
             // The second keys, Up and Down, stay where they are.
             k.keys[up] = {"S", "Up"};
             k.keys[down] = {"W", "Down"};
         },
         row("Move back", "W", "Down")},
        {"navigation keys bind like any other",
         left,
         1,
         {{SDL_SCANCODE_TAB}},
         false,
         "Tab moved from Main menu (Select), which is now unbound.",
         true,
         [](Keyboard& k) {
             // No key is handed back here as S was for W. Main menu (Select) loses Tab from its
             // first place, and Right Shift moves up to fill it.
             k.keys[left] = {"Left", "Tab"};
             k.keys[selectButton] = {"Right Shift", ""};
         },
         row("Turn left", "Left", "Tab")},
        {"a key named by a hash shows whole",
         r1,
         1,
         {{SDL_SCANCODE_NONUSHASH}},
         false,
         "",
         true,
         [](Keyboard& k) {
             // ImGui hides a label from its first "##" on, so a "#" joined directly to an id such
             // as "##x" would read "###x" and show nothing. The case also arms the second column
             // of an action without keys, and the key still lands in the first.
             k.keys[r1] = {"#", ""};
         },
         row("R1", "#", "-")},
        {"the physical position names the key",
         r1,
         0,
         {{SDL_SCANCODE_KP_HASH}},
         false,
         "",
         true,
         [](Keyboard& k) {
             // The name has to be that of the keypad key, not the "#" of the case before, although
             // both keys carry the same character.
             k.keys[r1] = {"Keypad #", ""};
         },
         row("R1", "Keypad #", "-")},
    };
    // A fresh frame fixture for each case keeps keys, notices and the dirty flag of one case out
    // of the next.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FrameFixture f;
        f.ui.click(keyButton(c.action, c.column));
        ASSERT_TRUE(f.app.capture.armed());
        for (Press const& p : c.presses) f.key(p.scancode, p.repeat);
        f.ui.frame();

        // Comparing the whole vector also checks the count: one answer for each press, none of
        // them passed on to the interface.
        EXPECT_EQ(f.passedOn, std::vector<bool>(c.presses.size(), false)) << "every key-down of a capture is withheld";
        EXPECT_EQ(f.app.capture.armed(), c.armedAfter);
        EXPECT_EQ(f.app.capture.controlsNotice, c.notice);
        EXPECT_EQ(f.app.state.dirty, c.dirty);
        EXPECT_EQ(f.app.stores.keyboard, changed(c.expect));
        EXPECT_TRUE(f.ui.shows(c.row)) << f.ui.text();

        std::string const& text = f.ui.text();
        if (!c.notice.empty()) {
            // A missing notice gives npos, which is larger than any position, so the first
            // comparison would pass; the second one is what fails then.
            auto const notice = text.find(c.notice);
            EXPECT_LT(text.find("Strafe right"), notice) << "the notice is under the table";
            EXPECT_LT(notice, text.find("While the mouse is captured")) << "and above the mouse buttons";
        }

        // Return must both reach the interface and leave the keyboard alone, which shows that the
        // ended capture does not take one more key.
        if (!c.armedAfter) {
            f.key(SDL_SCANCODE_RETURN);
            EXPECT_TRUE(f.passedOn.back()) << "once the capture has ended, keys drive the interface again";
            EXPECT_EQ(f.app.stores.keyboard, changed(c.expect));
        }
    }
}

TEST(ControlsPage, ShowingAnotherPageEndsTheCapture) {
    FrameFixture f;
    f.ui.click(keyButton(up, 0));
    ASSERT_TRUE(f.app.capture.armed());
    // Changing the page has to end the capture, or the next key pressed there would be bound to an
    // action whose prompt is no longer on screen.
    f.ui.click("Audio");
    EXPECT_FALSE(f.app.capture.armed());
    f.key(SDL_SCANCODE_P);
    EXPECT_TRUE(f.passedOn.back()) << "a key pressed on another page is the interface's";
    // Going back must not revive the prompt, and the P pressed in between must not have been
    // bound.
    f.ui.click("Controls");
    EXPECT_FALSE(f.ui.shows("Press a key...")) << f.ui.text();
    EXPECT_TRUE(f.ui.shows(row("Move forward", "W", "Up")));
    EXPECT_EQ(f.app.stores.keyboard, defaultKeyboard());
    EXPECT_FALSE(f.app.state.dirty);
}

TEST(ControlsPage, MouseButtonCombos) {
    PageFixture f;
    EXPECT_TRUE(f.ui.shows("{ Attack (Triangle) } Left mouse button")) << f.ui.text();
    EXPECT_TRUE(f.ui.shows("{ Shield (Square) } Right mouse button"));

    // The position is kept because the combo is opened again later, after its shown value has
    // changed.
    ImVec2 const leftCombo = f.ui.item("Left mouse button").centre();
    f.open(leftCombo);
    EXPECT_TRUE(f.ui.item("Attack (Triangle)").visible) << "the list opens at the chosen control";
    EXPECT_NE(f.ui.find("None"), nullptr);
    EXPECT_NE(f.ui.find("Main menu (Select)"), nullptr);
    EXPECT_EQ(f.ui.find("Strafe left"), nullptr) << "strafing is not a PlayStation button";
    // The list opened scrolled to Attack (Triangle), so it is wheeled upwards to bring Move
    // forward into reach of a click.
    f.ui.wheel(f.ui.item("Attack (Triangle)").centre(), 10.0f);
    f.ui.click("Move forward");
    f.ui.frame();
    // The keyboard stores the control's name, "up", rather than the words shown in the list; None
    // is stored as an empty string.
    EXPECT_EQ(f.keyboard.mouse[0], "up");
    EXPECT_TRUE(f.dirty);
    EXPECT_TRUE(f.ui.shows("{ Move forward } Left mouse button"));

    f.choose(leftCombo, "None");
    EXPECT_EQ(f.keyboard.mouse[0], "");
    EXPECT_TRUE(f.ui.shows("{ None } Left mouse button"));
    EXPECT_EQ(f.keyboard.mouse[1], "square") << "the other button keeps its control";
}

TEST(ControlsPage, EachRestoreButtonTouchesOnlyItsOwnStore) {
    enum Store { keys, controller, mouse, stick };
    struct Case {
        char const* button;
        Store store;
    };
    for (Case c : {Case{"Restore default keys", keys}, Case{"Restore default controller bindings", controller},
                   Case{"Reset mouse sensitivity", mouse}, Case{"Reset stick settings", stick}}) {
        SCOPED_TRACE(c.button);
        PageFixture f;
        f.openControllerBindings();
        // All stores are moved off their defaults first, since a button that reset too much would
        // otherwise go unnoticed.
        f.keyboard.keys[up] = {"P", ""};
        f.keyboard.mouse[0] = "";
        f.bindings.buttons[0] = "a";
        f.settings.mouseSensitivity = 2.5;
        f.settings.stickSensitivity = 3.0;
        f.settings.stickDeadzone = 0.4;
        f.capture.controlsNotice = "note";
        f.ui.click(keyButton(r1, 0));
        // Arming the capture on the line before cleared the notice, so it is set a second time.
        f.capture.controlsNotice = "note";
        f.ui.frame();
        Keyboard const keyboard = f.keyboard;
        Bindings const bindings = f.bindings;

        f.ui.click(c.button);
        EXPECT_TRUE(f.dirty);
        // The whole Keyboard is compared, so restoring the keys must bring back the emptied left
        // mouse button as well as the W and Up of Move forward.
        EXPECT_EQ(f.keyboard, c.store == keys ? defaultKeyboard() : keyboard);
        EXPECT_EQ(f.bindings, c.store == controller ? defaultBindings() : bindings);
        EXPECT_EQ(f.settings.mouseSensitivity, c.store == mouse ? 1.0 : 2.5);
        EXPECT_EQ(f.settings.stickSensitivity, c.store == stick ? 1.0 : 3.0);
        EXPECT_EQ(f.settings.stickDeadzone, c.store == stick ? 0.15 : 0.4);
        EXPECT_EQ(f.capture.armed(), c.store != keys) << "only the keys' restore ends a capture";
        EXPECT_EQ(f.capture.controlsNotice, c.store == keys ? "" : "note");
    }
}

TEST(ControlsPage, SlidersAreLogarithmicOrInPercentAndStayInRange) {
    {
        PageFixture f;
        EXPECT_TRUE(f.ui.shows("{ 1.00x } Mouse sensitivity")) << f.ui.text();
        EXPECT_TRUE(f.ui.shows("{ 1.00x } Stick sensitivity"));
        EXPECT_TRUE(f.ui.shows("{ 15% } Stick deadzone")) << "the default 0.15 as a percentage";
    }
    {
        SCOPED_TRACE("the middle of a logarithmic slider is the geometric mean of its ends");
        PageFixture f;
        // The click lands in the middle. The typed values further down show the ends to be 0.05
        // and 10, and the square root of 0.05 * 10 is about 0.71; a linear slider would give about
        // 5.
        f.ui.click("Mouse sensitivity");
        EXPECT_NEAR(f.settings.mouseSensitivity, 0.71, 0.03);
        EXPECT_EQ(f.settings.mouseSensitivity, static_cast<double>(static_cast<float>(f.settings.mouseSensitivity)))
            << "stored from the slider's single-precision value";
        f.ui.click("Stick sensitivity");
        EXPECT_NEAR(f.settings.stickSensitivity, 0.71, 0.03);
        EXPECT_TRUE(f.dirty);
    }
    {
        SCOPED_TRACE("the dead zone is linear in whole percent");
        PageFixture f;
        // The range is 0 to 90 percent, so the middle is about 45, stored as about 0.45.
        f.ui.click("Stick deadzone");
        double const percent = f.settings.stickDeadzone * 100.0;
        EXPECT_NEAR(percent, 45.0, 1.0);
        // Dividing a whole percentage by 100 gives one definite double, so exact equality shows
        // that no fraction of a percent was stored.
        EXPECT_EQ(f.settings.stickDeadzone, std::round(percent) / 100.0);
        EXPECT_TRUE(f.dirty);
    }
    struct Typed {
        char const* slider;
        char const* text;
        // A pointer to member lets one loop check whichever setting the slider writes.
        double Settings::*field;
        double stored;
    };
    // Typed text is not limited by the slider's track, so values beyond the ends must be clamped:
    // 500 becomes 10, and 95 percent becomes 0.9. The lower end is expected as 0.05f widened to
    // double, about 0.0500000007, which does not equal the double 0.05.
    for (Typed t : {Typed{"Mouse sensitivity", "500", &Settings::mouseSensitivity, 10.0},
                    Typed{"Mouse sensitivity", "0.01", &Settings::mouseSensitivity, static_cast<double>(0.05f)},
                    Typed{"Stick sensitivity", "9", &Settings::stickSensitivity, 5.0},
                    Typed{"Stick sensitivity", "2.5", &Settings::stickSensitivity, 2.5},
                    Typed{"Stick deadzone", "95", &Settings::stickDeadzone, 0.9},
                    Typed{"Stick deadzone", "-5", &Settings::stickDeadzone, 0.0},
                    Typed{"Stick deadzone", "30", &Settings::stickDeadzone, 0.3}}) {
        SCOPED_TRACE(::testing::Message() << t.slider << " typed " << t.text);
        PageFixture f;
        f.ui.ctrlClick(t.slider);
        f.ui.type(t.text);
        f.ui.press(ImGuiKey_Enter);
        EXPECT_EQ(f.settings.*t.field, t.stored);
        EXPECT_TRUE(f.dirty);
        // An empty answer means the settings are acceptable, so a clamped value must also pass the
        // check made on settings.
        EXPECT_TRUE(invalidSetting(f.settings).empty()) << invalidSetting(f.settings);
    }
}

TEST(ControlsPage, ControllerBindingsKeepWhatTheyDoNotOffer) {
    PageFixture f;
    EXPECT_TRUE(f.sources().empty()) << "the controller bindings start closed";
    // Four kinds of stored value: one the list does not offer, one that differs from the offered
    // "a" only in case, an unbound one and an ordinary one.
    f.bindings.buttons[4] = "guide";
    f.bindings.buttons[5] = "A";
    f.bindings.buttons[6] = "";
    f.bindings.buttons[7] = "righty+";
    f.openControllerBindings();
    auto combos = f.sources();
    // The combos stand two to a row: slots 0 and 1 side by side, slot 2 below them.
    EXPECT_EQ(combos[0].rect.Min.y, combos[1].rect.Min.y) << "Up and Down share the first row";
    EXPECT_LT(combos[0].rect.Max.x, combos[1].rect.Min.x);
    EXPECT_GT(combos[2].rect.Min.y, combos[0].rect.Max.y);
    // In words, for the generic pad drawn without one in hand; what the
    // launcher does not know shows as stored.
    for (char const* shown : {"{ D-pad up }", "{ guide }", "{ A }", "{ Unbound }", "{ Right stick down }", "{ Back }"})
        EXPECT_TRUE(f.ui.shows(shown)) << shown << "\n" << f.ui.text();

    ImU32 const selectedColour = ImGui::GetColorU32(ImGuiCol_Header);
    // This first look, at an entry that is selected, proves that filledWithin can find the
    // highlight; without it the checks for no highlight further down would mean little.
    f.open(combos[0].centre());
    EXPECT_TRUE(filledWithin(f.ui.drawData(), f.ui.item("D-pad up##dpup").rect, selectedColour))
        << "the stored entry is selected";
    f.ui.click("D-pad left##dpleft");
    f.ui.frame();
    EXPECT_EQ(f.bindings.buttons[0], "dpleft");
    EXPECT_TRUE(f.dirty);

    // Slot 5 holds "A". Matching without regard to case would highlight the entry for "a" and pass
    // off a value the list does not offer as one it does.
    f.open(combos[5].centre());
    for (char const* source : {"A##a", "B##b", "X##x", "Y##y"})
        EXPECT_FALSE(filledWithin(f.ui.drawData(), f.ui.item(source).rect, selectedColour))
            << "\"A\" is not \"" << source << "\"";
    // The open list is closed before the next combo is clicked, as a click outside an open popup
    // may do no more than dismiss it.
    f.ui.press(ImGuiKey_Escape);

    // Entries are labelled with their words, then "##" and the source; the source of Unbound is
    // empty, so its label ends in the bare "##".
    f.choose(combos[7].centre(), "Unbound##");
    EXPECT_EQ(f.bindings.buttons[7], "");
    EXPECT_EQ(f.bindings.buttons[4], "guide") << "a value the list does not offer is kept";
    EXPECT_EQ(f.bindings.buttons[5], "A");
    EXPECT_TRUE(f.ui.shows("{ guide }"));

    // A PlayStation pad in hand: its own names, the file's unchanged.
    f.context.pad = launcher::padLayout(SDL_GAMEPAD_TYPE_PS5);
    // Only the words change with the pad: slot 11 reads "R2" while the stored source stays
    // "righttrigger".
    f.ui.frame();
    for (char const* shown : {"{ D-pad left }", "{ R2 }", "{ L3 }", "{ Create }"})
        EXPECT_TRUE(f.ui.shows(shown)) << shown << "\n" << f.ui.text();
    EXPECT_EQ(f.bindings.buttons[0], "dpleft");
    EXPECT_EQ(f.bindings.buttons[11], "righttrigger");
}

TEST(ControlsPage, NothingChangesAfterAFailedPreferencesLoad) {
    PageFixture f;
    // The section is opened while the page still works, because its header is disabled once
    // preferencesLoaded is false.
    f.openControllerBindings();
    f.context.preferencesLoaded = false;
    f.ui.frame();
    Keyboard const keyboard = f.keyboard;
    Bindings const bindings = f.bindings;
    Settings const settings = f.settings;

    std::size_t widgets = 0;
    for (auto const& i : f.ui.items()) {
        // Items whose id belongs to a window are skipped, since child windows are not widgets that
        // could be disabled.
        if (i.window != "Content" || ImGui::FindWindowByID(i.id) != nullptr) continue;
        ++widgets;
        EXPECT_TRUE(i.disabled()) << i.label;
    }
    // The sum is 63. The lower limit keeps the loop above from passing on a page that drew few
    // widgets or none.
    EXPECT_GE(widgets, 36u + 2 + 3 + 4 + 16 + 2) << "key buttons, combos, sliders, buttons, sources, headers";

    // Being marked disabled is not enough, so the widgets are also used: left and right clicks, a
    // typed slider value, two combos and the header.
    f.ui.click(keyButton(up, 0));
    f.ui.click(keyButton(down, 0), ImGuiMouseButton_Right);
    for (char const* button : {"Restore default keys", "Reset mouse sensitivity", "Reset stick settings",
                               "Restore default controller bindings", "Stick deadzone"})
        f.ui.click(button);
    f.ui.ctrlClick("Mouse sensitivity");
    f.ui.type("5");
    f.ui.press(ImGuiKey_Enter);
    f.ui.click("Left mouse button");
    f.ui.frame();
    EXPECT_EQ(f.ui.find("None"), nullptr) << "no list opens";
    f.ui.clickAt(f.sources()[0].centre());
    f.ui.frame();
    EXPECT_EQ(f.ui.find("Unbound"), nullptr);
    f.ui.click("Controller bindings");
    EXPECT_EQ(f.sources().size(), 16u) << "the header does not fold either";

    EXPECT_FALSE(f.capture.armed());
    EXPECT_FALSE(f.dirty);
    EXPECT_EQ(f.keyboard, keyboard);
    EXPECT_EQ(f.bindings, bindings);
    EXPECT_EQ(f.settings.mouseSensitivity, settings.mouseSensitivity);
    EXPECT_EQ(f.settings.stickSensitivity, settings.stickSensitivity);
    EXPECT_EQ(f.settings.stickDeadzone, settings.stickDeadzone);
}

// A capture armed before a save may end while the save runs. That key is not
// in the copy being written, so it must stay an unsaved change, and "Save and
// close" must not close over it.
TEST(ControlsPage, AKeyBoundWhileASaveRunsStaysUnsaved) {
    for (bool const closing : {false, true}) {
        SCOPED_TRACE(closing ? "Save and close" : "Save settings");
        FrameFixture f;
        // Set by hand, so that there is something to save and the close request asks first instead
        // of closing.
        f.app.state.dirty = true;
        f.ui.click(keyButton(up, 0));
        ASSERT_TRUE(f.app.capture.armed());
        if (closing) {
            // With unsaved changes the close request brings up a question, and the extra frame
            // lets it settle before its button is clicked.
            SDL_Event close{};
            close.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
            f.events.push_back(close);
            f.ui.frame(2);
            f.ui.click("Save and close");
        } else {
            f.ui.click("Save settings");
        }
        // The save is done before the frame that collects it also brings the key.
        auto const finished = [&f] {
            // The save sets this flag from another thread, so it is read under the runner's mutex.
            std::lock_guard lock(f.runner.mutex);
            return f.runner.finished;
        };
        // Waits at most 1000 * 5 ms, about five seconds, and draws no frame meanwhile. A frame
        // drawn here could collect the result before the key is sent, and the overlap under test
        // would be gone.
        for (int i = 0; i < 1000 && !finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(finished());
        f.key(SDL_SCANCODE_I);

        EXPECT_EQ(f.app.state.notice, "Settings saved");
        EXPECT_EQ(f.app.stores.keyboard.keys[up].primary, "I");
        EXPECT_TRUE(f.app.state.dirty);
        // Holds for "Save and close" too: the new change keeps the launcher open although the save
        // succeeded.
        EXPECT_TRUE(f.app.keepRunning());
        f.ui.frame();
        EXPECT_TRUE(f.ui.shows("Unsaved changes")) << f.ui.text();
        EXPECT_FALSE(f.ui.item("Save settings").disabled());
        std::string const saved = test_files::slurp(f.scratch.path / "build-release" / "keybinds.ini");
        EXPECT_EQ(saved.find("up = I"), std::string::npos) << "the save wrote the copy taken when it started";
    }
}
