// The Audio page through ImGui: the volume slider, its range for typed
// values, its width, and the page greyed after a failed preferences load.
#include "page_fixture.hpp"
#include "settings/audio_page.hpp"

#include <gtest/gtest.h>

using launcher::Settings;
using settings_pages::PageFixture;

namespace {

struct Audio : PageFixture {
    explicit Audio(float uiScale = 1.0f) : PageFixture(launcher::drawAudioPage, uiScale) {}
};

} // namespace

TEST(AudioPage, ShowsTheVolumeInPercentAtItsScaledWidth) {
    for (float scale : {1.0f, 2.0f}) {
        Audio f(scale);
        EXPECT_TRUE(f.ui.shows("Audio\nMaster volume for the game. Changes apply on the next launch."));
        EXPECT_EQ(f.line("Volume"), "{ 100% } Volume");
        EXPECT_FLOAT_EQ(f.ui.item("Volume").rect.GetWidth(), 250 * scale);
    }
}

// Typed text applies as it is typed, so "150" passes through 1 and 15: a
// change even though the volume ends where it may have started.
TEST(AudioPage, TypedVolumeIsHeldToZeroToHundred) {
    struct Case {
        int before;
        char const* typed;
        int after;
        bool dirty;
    };
    for (Case c :
         {Case{100, "40", 40, true}, Case{100, "-5", 0, true}, Case{40, "150", 100, true}, Case{0, "-7", 0, false}}) {
        SCOPED_TRACE(c.typed);
        Audio f;
        f.settings.volume = c.before;
        f.ui.frame();
        f.typeInto("Volume", c.typed);
        Settings expected;
        expected.volume = c.after;
        EXPECT_EQ(f.settings, expected);
        EXPECT_EQ(f.dirty, c.dirty);
    }
}

TEST(AudioPage, DraggingSetsTheVolumeAndDirty) {
    Audio f;
    ImRect const r = f.ui.item("Volume").rect;
    f.ui.clickAt(ImVec2(r.Min.x + 2, r.GetCenter().y));
    EXPECT_EQ(f.settings.volume, 0);
    EXPECT_TRUE(f.dirty);
    EXPECT_EQ(f.line("Volume"), "{ 0% } Volume");
}

TEST(AudioPage, AfterAFailedPreferencesLoadTheSliderIsGreyedAndNothingChanges) {
    Audio f;
    f.context.preferencesLoaded = false;
    f.ui.frame();
    EXPECT_TRUE(f.ui.item("Volume").disabled());
    ImRect const r = f.ui.item("Volume").rect;
    f.ui.clickAt(ImVec2(r.Min.x + 2, r.GetCenter().y));
    f.typeInto("Volume", "10");
    EXPECT_EQ(f.settings, Settings{});
    EXPECT_FALSE(f.dirty);
}
