/*
 * Builds a launcher around a scratch workspace, so a test can draw it frame by frame and look at
 * what was drawn. Before a frame the hook runs beginFrame and then beforeFrame; the draw callback
 * then draws the launcher, notes the font size and calls inFrame if a test has set it. The members
 * are declared in the order they depend on each other, from scratch to ui, since later ones are
 * built from earlier ones. Larger text scales the page context and the ImGui style by the same
 * ratio, the context before the app is built and the style once ui exists.
 */
#pragma once
// The launcher's whole frame in the headless harness, with the workspace,
// runner and progress it draws, at a logical window size and at either text
// size: the normal one, or the larger one of game mode and short screens.
#include "app/game_mode.hpp"
#include "app/launcher.hpp"
#include "tests/support/test_files.hpp"
#include "ui/style.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace launcher_fixture {

struct Screen {
    float width, height;
};

inline std::string at(Screen s) { return std::to_string(int(s.width)) + "x" + std::to_string(int(s.height)); }

inline launcher::PageContext pageContext(bool readable) {
    launcher::PageContext context = launcher::makePageContext(1.0f);
    if (!readable) return context;
    context.gameMode = true;
    launcher::fitLargerText(context, launcher::readableTextPixels / launcher::normalTextPixels);
    return context;
}

struct LauncherFixture {
    explicit LauncherFixture(Screen screen, bool readable = true)
        : app{ws, runner, progress, cover, nullptr, pageContext(readable)}, ui(
                                                                                [this] {
                                                                                    app.draw();
                                                                                    fontSize = ImGui::GetFontSize();
                                                                                    // An empty std::function throws when called, so the
                                                                                    // hook is optional. It runs inside the frame, where
                                                                                    // text can still be measured with the font in use.
                                                                                    if (inFrame) inFrame();
                                                                                },
                                                                                screen.width, screen.height) {
        if (readable) {
            launcher::tightenForLargerText(1.0f);
            ImGui::GetStyle().FontScaleMain = launcher::readableTextPixels / launcher::normalTextPixels;
        }
        test_files::put(scratch.path / "game.toml", "[video]\nsupersampling = 2\n");
        app.state.preferencesLoaded = true;
        ui.before = [this] {
            app.beginFrame();
            app.beforeFrame();
        };
    }
    ~LauncherFixture() { std::filesystem::remove(scratch.path / "hold"); }

    test_files::TempDir scratch;
    std::string const ws = scratch.path.string();
    launcher::ActionRunner runner{"/bin/sh", ACTIONS_FIXTURES "/backend.sh", ws};
    std::uint64_t clockMs = 0;
    // Time passes per reading, not per real second: the clock moves on by 400 ms at each call.
    launcher::SetupProgress progress{scratch.path / "launcher-process.log", [this] { return clockMs += 400; }};
    launcher::CoverImage cover;
    launcher::Launcher app;
    float fontSize = 0;
    std::function<void()> inFrame; // after the launcher's frame, before it ends
    uitest::Harness ui;

    // Whole, inside its window's visible area and on the screen.
    ::testing::AssertionResult aboveTheFold(char const* label) const {
        uitest::Item const* item = ui.find(label);
        if (item == nullptr) return ::testing::AssertionFailure() << "\"" << label << "\" is not drawn";
        ImGuiWindow* window = ImGui::FindWindowByName(item->window.c_str());
        // An unknown window leaves an empty rectangle whose bottom is 0, so the check fails rather
        // than passes. Half a pixel is allowed for rounding: with a window showing down to 540, a
        // bottom edge at 540.4 passes and one at 540.6 does not.
        ImRect const visible = window != nullptr ? window->InnerClipRect : ImRect();
        ImVec2 const display = ImGui::GetIO().DisplaySize;
        if (!item->visible || item->rect.Max.y > visible.Max.y + 0.5f || item->rect.Max.y > display.y)
            return ::testing::AssertionFailure()
                   << "\"" << label << "\" reaches down to " << item->rect.Max.y << "; its window shows down to "
                   << visible.Max.y << " of " << display.y;
        return ::testing::AssertionSuccess();
    }
};

} // namespace launcher_fixture
