// Every page in the language the environment asks for, run once per shipped
// language and the pseudo-language by the build: at each window size and
// both text sizes, no label runs out of its widget or its window, and the
// main buttons show without scrolling.
#include "app/fonts.hpp"
#include "input/key_names.hpp"
#include "input/keyboard.hpp"
#include "launcher_fixture.hpp"
#include "ui/pad_labels.hpp"
#include "ui/translate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using launcher_fixture::at;
using launcher_fixture::LauncherFixture;
using launcher_fixture::Screen;

constexpr Screen screens[] = {{760, 600}, {960, 700}, {1280, 800}};

std::string_view shownPart(std::string_view label) { return label.substr(0, label.find("##")); }

// The launcher's own fallback faces, so that a Japanese label is measured
// with the glyphs it is drawn with rather than as "?".
struct WithFallbackFonts : LauncherFixture {
    WithFallbackFonts(Screen screen, bool readable, launcher::FallbackFonts& fonts)
        : LauncherFixture(screen, readable) {
        fonts.attach(*ImGui::GetIO().Fonts);
    }
};

// What of the last frame's labels does not fit, one line each.
std::string cutLabels(LauncherFixture& f) {
    std::string problems;
    f.inFrame = [&] {
        for (uitest::Item const& item : f.ui.items()) {
            std::string_view const shown = shownPart(item.label);
            // Windows and child windows report themselves as items too.
            if (shown.empty() || !item.visible || ImGui::FindWindowByName(item.label.c_str()) != nullptr) continue;
            float const needed = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x;
            ImGuiWindow* window = ImGui::FindWindowByName(item.window.c_str());
            float const right = window != nullptr ? window->InnerClipRect.Max.x : ImGui::GetIO().DisplaySize.x;
            if (item.whole.GetWidth() + 0.5f < needed)
                problems += "\"" + std::string(shown) + "\" needs " + std::to_string(int(needed)) + " px, has " +
                            std::to_string(int(item.whole.GetWidth())) + "\n";
            // A selectable reaches half the item spacing into the window's
            // padding; its text does not.
            else if (item.whole.Max.x > right + ImGui::GetStyle().ItemSpacing.x * 0.5f + 0.5f)
                problems += "\"" + std::string(shown) + "\" ends at " + std::to_string(int(item.whole.Max.x)) +
                            ", its window at " + std::to_string(int(right)) + "\n";
        }
        // A header's label clipped to its frame, or text that is no item,
        // still widens what its window holds.
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            if (!window->WasActive || window->Hidden || window->IsFallbackWindow) continue;
            float const room = window->ContentRegionRect.GetWidth();
            if (window->ContentSize.x > room + 0.5f)
                problems += std::string(window->Name) + " holds " + std::to_string(int(window->ContentSize.x)) +
                            " px of width in " + std::to_string(int(room)) + "\n";
        }
    };
    f.ui.frame();
    f.inFrame = nullptr;
    return problems;
}

// What the Controls page shows inside its table cells, where a text is
// clipped without a word: each binding's choice in its combo (one line), and
// each key's name on its button (which may take more lines, if it is that
// tall). Every one must show whole.
std::string cutCells(LauncherFixture& f) {
    std::string problems;
    ImGuiStyle const& style = ImGui::GetStyle();
    auto check = [&](std::string const& text, ImRect const& frame, float besides) {
        float const inner = frame.GetWidth() - style.FramePadding.x * 2.0f - besides;
        ImVec2 const wrapped = ImGui::CalcTextSize(text.c_str(), nullptr, false, inner);
        float longestWord = 0.0f;
        for (std::size_t at = 0; at <= text.size();) {
            std::size_t const end = std::min(text.find(' ', at), text.size());
            longestWord = std::max(longestWord, ImGui::CalcTextSize(text.c_str() + at, text.c_str() + end).x);
            at = end + 1;
        }
        bool const lines = wrapped.y <= frame.GetHeight() - style.FramePadding.y * 2.0f + 0.5f;
        if (longestWord > inner + 0.5f || !lines)
            problems += "\"" + text + "\" does not fit " + std::to_string(int(frame.GetWidth())) + " x " +
                        std::to_string(int(frame.GetHeight())) + " px\n";
    };
    f.inFrame = [&] {
        std::size_t slot = 0;
        for (uitest::Item const& item : f.ui.items()) {
            if (!item.visible) continue;
            // A combo reports no label: it is known by its id.
            if (item.id == ImHashStr("##source", 0, item.seed) && slot < f.app.stores.bindings.buttons.size()) {
                std::string const& value = f.app.stores.bindings.buttons[slot++];
                check(value.empty() ? _("Unbound") : launcher::bindingSourceName(f.app.context.pad, value), item.rect,
                      ImGui::GetFrameHeight());
                continue;
            }
            for (std::size_t action = 0; action < f.app.stores.keyboard.keys.size(); ++action)
                for (int column = 0; column < 2; ++column)
                    if (item.label == "##" + std::string(launcher::actionKey(action)) + "." + std::to_string(column)) {
                        auto const& pair = f.app.stores.keyboard.keys[action];
                        check(launcher::keyLabel(column == 0 ? pair.primary : pair.secondary), item.rect, 0.0f);
                    }
        }
    };
    f.ui.frame();
    f.inFrame = nullptr;
    return problems;
}

struct Setting {
    Screen screen;
    bool readable;
    bool pad;
};

std::string describe(std::string const& language, Setting const& s, int page) {
    return language + " at " + at(s.screen) + (s.readable ? ", larger text" : "") + (s.pad ? ", pad" : "") + ", page " +
           _(launcher::pageLabels[page]);
}

std::vector<Setting> settings(bool tall) {
    std::vector<Setting> all;
    for (Screen screen : screens) {
        // Tall enough for the longest page with every section open: only
        // the width decides what is cut.
        if (tall) screen.height = 4000;
        for (bool const readable : {false, true})
            for (bool const pad : {false, true}) all.push_back({screen, readable, pad});
    }
    return all;
}

std::string language() {
    char const* language = std::getenv("LANGUAGE");
    return language != nullptr && *language != '\0' ? language : "C";
}

class LanguageFit : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing catalogue would test the English texts again.
        if (language() != "C") {
            ASSERT_STRNE(_("Save settings"), "Save settings") << "no catalogue for " << language();
        }
    }
    // Every page at every setting, shown for three frames with the pad's
    // state set; `check` looks at it.
    void eachPage(bool tall, std::function<void(LauncherFixture&, Setting const&, int)> const& check) {
        for (Setting const& s : settings(tall)) {
            launcher::FallbackFonts fonts(search);
            WithFallbackFonts f(s.screen, s.readable, fonts);
            for (int page = 0; page < int(launcher::pageLabels.size()); ++page) {
                SCOPED_TRACE(describe(language(), s, page));
                f.app.state.page = page;
                f.app.context.padInput = s.pad;
                f.ui.frame(3);
                check(f, s, page);
            }
        }
    }
    // One search for all fixtures: reading fontconfig's caches is the slow part.
    std::shared_ptr<launcher::FontSearch> const search = launcher::searchFonts();
};

} // namespace

TEST_F(LanguageFit, NoLabelIsCutWithEverySectionOpen) {
    eachPage(true, [](LauncherFixture& f, Setting const& s, int) {
        // Each click opens one section and may reveal more.
        for (int opened = 0; opened < 20; ++opened) {
            uitest::Item const* closed = nullptr;
            for (uitest::Item const& item : f.ui.items())
                if ((item.status & ImGuiItemStatusFlags_Openable) && !(item.status & ImGuiItemStatusFlags_Opened))
                    closed = &item;
            if (closed == nullptr) break;
            f.ui.clickAt(closed->centre());
            f.ui.frame(2);
        }
        f.app.context.padInput = s.pad;
        EXPECT_EQ(cutLabels(f), "");
        EXPECT_EQ(cutCells(f), "");
    });
}

// A combo shows its choice clipped to its frame: each choice in its list
// must fit the closed frame beside the arrow, or picking it cuts it. Combos
// report no label; each such item is clicked once, and where that opens a
// combo's list, the list is read back.
TEST_F(LanguageFit, EveryComboShowsEachOfItsChoicesWhole) {
    eachPage(true, [](LauncherFixture& f, Setting const& s, int page) {
        for (int opened = 0; opened < 20; ++opened) {
            uitest::Item const* closed = nullptr;
            for (uitest::Item const& item : f.ui.items())
                if ((item.status & ImGuiItemStatusFlags_Openable) && !(item.status & ImGuiItemStatusFlags_Opened))
                    closed = &item;
            if (closed == nullptr) break;
            f.ui.clickAt(closed->centre());
            f.ui.frame(2);
        }
        f.app.context.padInput = s.pad;
        std::vector<ImGuiID> tried;
        int choices = 0;
        for (int attempt = 0; attempt < 60; ++attempt) {
            uitest::Item combo;
            for (uitest::Item const& item : f.ui.items())
                if (item.label.empty() && item.visible && item.window.find("##Combo_") == std::string::npos &&
                    std::find(tried.begin(), tried.end(), item.id) == tried.end()) {
                    combo = item;
                    break;
                }
            if (combo.id == 0) break;
            tried.push_back(combo.id);
            f.ui.clickAt(combo.centre());
            f.ui.frame(2);
            ImGuiContext const& g = *ImGui::GetCurrentContext();
            bool const isCombo =
                !g.OpenPopupStack.empty() && g.OpenPopupStack.back().Window != nullptr &&
                std::string_view(g.OpenPopupStack.back().Window->Name).find("##Combo_") != std::string_view::npos;
            if (isCombo) {
                std::string const list = g.OpenPopupStack.back().Window->Name;
                std::string problems;
                f.inFrame = [&] {
                    ImGuiStyle const& style = ImGui::GetStyle();
                    for (uitest::Item const& choice : f.ui.items()) {
                        if (choice.window != list) continue;
                        std::string_view const shown = shownPart(choice.label);
                        float const needed = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x +
                                             style.FramePadding.x * 2.0f + ImGui::GetFrameHeight();
                        if (combo.rect.GetWidth() + 0.5f < needed)
                            problems += "\"" + std::string(shown) + "\" needs " + std::to_string(int(needed)) +
                                        " px, has " + std::to_string(int(combo.rect.GetWidth())) + "\n";
                        ++choices;
                    }
                };
                f.ui.frame();
                f.inFrame = nullptr;
                EXPECT_EQ(problems, "");
            }
            // Whatever the click opened or started (a list, a key capture) ends.
            ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
            f.ui.frame();
            ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
            f.ui.frame(2);
        }
        // The Graphics and Controls pages hold combos: finding none there
        // would mean this test no longer reaches them.
        if (page == 1 || page == 3) {
            EXPECT_GT(choices, 0);
        }
    });
}

TEST_F(LanguageFit, LongestKeyNamesAndChoicesFitTheirCells) {
    // The longest names a player can bind, in every row, on the Controls page.
    eachPage(true, [](LauncherFixture& f, Setting const& s, int page) {
        if (page != 3) return;
        for (auto& pair : f.app.stores.keyboard.keys) {
            pair.primary = "Right Shift";
            pair.secondary = "Keypad Enter";
        }
        for (std::size_t slot = 0; slot < f.app.stores.bindings.buttons.size(); ++slot)
            f.app.stores.bindings.buttons[slot] = slot % 2 == 0 ? "rightstick" : "righty+";
        for (int opened = 0; opened < 20; ++opened) {
            uitest::Item const* closed = nullptr;
            for (uitest::Item const& item : f.ui.items())
                if ((item.status & ImGuiItemStatusFlags_Openable) && !(item.status & ImGuiItemStatusFlags_Opened))
                    closed = &item;
            if (closed == nullptr) break;
            f.ui.clickAt(closed->centre());
            f.ui.frame(2);
        }
        f.app.context.padInput = s.pad;
        EXPECT_EQ(cutCells(f), "");
    });
}

TEST_F(LanguageFit, MainButtonsShowWithoutScrolling) {
    eachPage(false, [](LauncherFixture& f, Setting const& s, int page) {
        f.app.context.padInput = s.pad;
        char const* main = page == 0 ? _("Play game") : page == launcher::setupPage ? _("Install game") : nullptr;
        // The main buttons have a size of their own: their text must
        // still fit inside the frame's padding.
        float needed = 0;
        f.inFrame = [&] {
            if (main != nullptr) needed = ImGui::CalcTextSize(main).x + ImGui::GetStyle().FramePadding.x * 2;
        };
        f.ui.frame();
        f.inFrame = nullptr;
        EXPECT_TRUE(f.aboveTheFold(_("Save settings")));
        if (main != nullptr) {
            EXPECT_TRUE(f.aboveTheFold(main));
            EXPECT_GE(f.ui.item(main).rect.GetWidth() + 0.5f, needed) << "\"" << main << "\" is cut";
        }
    });
}

int main(int argc, char** argv) {
    launcher::setUpTranslations();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
