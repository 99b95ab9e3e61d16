// A gamepad through the real SDL event path: SDL's virtual joystick, the frame
// loop's own pad reading, the SDL3 backend of ImGui and the launcher's frame
// in a real window. Runs under Xvfb.
#include "actions/readiness.hpp"
#include "app/launcher.hpp"
#include "app/pad_polling.hpp"
#include "app/startup.hpp"
#include "tests/support/test_files.hpp"
#include "ui/style.hpp"
#include "ui_harness.hpp"

#include <SDL3/SDL.h>
#include <SDL3/SDL_opengl.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl3.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct RealFrame {
    test_files::TempDir scratch;
    std::string const ws = scratch.path.string();
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::unique_ptr<launcher::ActionRunner> runner;
    std::unique_ptr<launcher::SetupProgress> progress;
    launcher::CoverImage cover;
    std::unique_ptr<launcher::Launcher> app;
    std::unique_ptr<launcher::PadReader> pads;
    std::function<void()> midFrame;  // between the launcher's drawing and Render
    std::vector<uitest::Item> items; // of the last frame
    std::string text;                // every text the last frame drew
    int presses = 0;                 // pad presses so far
    SDL_JoystickID pad = 0;
    SDL_Joystick* padHandle = nullptr;

    RealFrame() {
        launcher::takeOverPadPolling();
        if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
            ADD_FAILURE() << SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("Duskmere", 1280, 800, SDL_WINDOW_OPENGL);
        gl = SDL_GL_CreateContext(window);
        SDL_GL_MakeCurrent(window, gl);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
        ImGui::GetCurrentContext()->TestEngineHookItems = true;
        launcher::styleLauncher(1.0f);
        ImFontConfig font;
        font.SizePixels = 17.0f;
        io.Fonts->AddFontDefault(&font);
        ImGui_ImplSDL3_InitForOpenGL(window, gl);
        ImGui_ImplSDL3_SetGamepadMode(ImGui_ImplSDL3_GamepadMode_AutoAll);
        ImGui_ImplOpenGL3_Init("#version 330");
        runner = std::make_unique<launcher::ActionRunner>("/bin/sh", ACTIONS_FIXTURES "/backend.sh", ws);
        progress = std::make_unique<launcher::SetupProgress>(scratch.path / "launcher-process.log");
        app = std::make_unique<launcher::Launcher>(ws, *runner, *progress, cover, window,
                                                   launcher::makePageContext(1.0f));
        app->state.preferencesLoaded = true;
        pads = std::make_unique<launcher::PadReader>();
        SDL_RaiseWindow(window);
    }

    ~RealFrame() {
        pads.reset();
        unplug();
        app.reset();
        runner.reset();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL3_Shutdown();
        ImGui::DestroyContext();
        if (gl != nullptr) SDL_GL_DestroyContext(gl);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void plug(std::uint16_t vendor = 0, std::uint16_t product = 0) {
        pad = launcher::attachVirtualPad("Test pad", vendor, product);
        ASSERT_NE(pad, 0u) << SDL_GetError();
        padHandle = SDL_OpenJoystick(pad);
        ASSERT_NE(padHandle, nullptr) << SDL_GetError();
    }

    void unplug() {
        if (padHandle != nullptr) SDL_CloseJoystick(padHandle);
        if (pad != 0) SDL_DetachVirtualJoystick(pad);
        padHandle = nullptr;
        pad = 0;
    }

    void button(SDL_GamepadButton b, bool down) { SDL_SetJoystickVirtualButton(padHandle, b, down); }

    // One turn of the frame loop as the program runs it, waiting up to
    // `wait` milliseconds for input.
    void frame(int wait = 20) {
        app->beginFrame();
        pads->setFocused(focused());
        launcher::collectEvents(*pads, wait, [&](SDL_Event const& event) {
            if (app->handleEvent(event)) ImGui_ImplSDL3_ProcessEvent(&event);
        });
        app->beforeFrame();
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        uitest::beginRecording(items);
        ImGui::NewFrame();
        ImGui::LogToBuffer(0);
        app->draw();
        text = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
        if (midFrame) std::exchange(midFrame, nullptr)();
        ImGui::Render();
        uitest::endRecording();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(window);
    }

    // The launcher on this workspace as it starts up, with `backend` run by
    // `python` for its actions.
    void openWorkspace(std::string const& python, std::string const& backend) {
        app.reset();
        runner = std::make_unique<launcher::ActionRunner>(python, backend, ws);
        progress = std::make_unique<launcher::SetupProgress>(scratch.path / "launcher-process.log");
        app = std::make_unique<launcher::Launcher>(ws, *runner, *progress, cover, window,
                                                   launcher::makePageContext(1.0f));
        launcher::Stores stores;
        launcher::StartupState const startup = launcher::loadWorkspace(
            ws, stores, [&] { return launcher::ready(ws); }, [](fs::path const&) {});
        app->stores = std::move(stores);
        app->adopt(startup);
    }

    // The item of the last frame the pad's focus is on.
    uitest::Item const* padFocus() const {
        for (uitest::Item const& i : items)
            if (i.id == ImGui::GetCurrentContext()->NavId) return &i;
        return nullptr;
    }

    // The d-pad, always towards the item `which` picks from the last frame,
    // until the focus is on it; false when `limit` presses were not enough.
    bool padTo(std::function<uitest::Item const*()> const& which, int limit = 60) {
        for (int i = 0; i <= limit; ++i) {
            uitest::Item const* target = which();
            uitest::Item const* at = padFocus();
            if (target != nullptr && at != nullptr && at->id == target->id) return true;
            if (i == limit) break;
            press(button(uitest::padStepToward(at, target)));
        }
        return false;
    }

    bool padTo(std::string const& label) {
        return padTo([&]() -> uitest::Item const* {
            for (uitest::Item const& i : items)
                if (i.labelled(label)) return &i;
            return nullptr;
        });
    }

    // Frames until `done`, with a deadline for a loaded machine.
    bool until(std::function<bool()> const& done) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (done()) return true;
        }
        return false;
    }

    bool focused() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

    // Presses and releases a button, each seen by at least one frame.
    void press(SDL_GamepadButton b) {
        ++presses;
        button(b, true);
        ASSERT_TRUE(until([&] { return ImGui::IsKeyDown(key(b)); })) << "the press never reached ImGui";
        button(b, false);
        ASSERT_TRUE(until([&] { return !ImGui::IsKeyDown(key(b)); }));
    }

    static ImGuiKey key(SDL_GamepadButton b) {
        switch (b) {
        case SDL_GAMEPAD_BUTTON_SOUTH:
            return ImGuiKey_GamepadFaceDown;
        case SDL_GAMEPAD_BUTTON_EAST:
            return ImGuiKey_GamepadFaceRight;
        case SDL_GAMEPAD_BUTTON_NORTH:
            return ImGuiKey_GamepadFaceUp;
        case SDL_GAMEPAD_BUTTON_LEFT_SHOULDER:
            return ImGuiKey_GamepadL1;
        case SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER:
            return ImGuiKey_GamepadR1;
        case SDL_GAMEPAD_BUTTON_START:
            return ImGuiKey_GamepadStart;
        case SDL_GAMEPAD_BUTTON_DPAD_DOWN:
            return ImGuiKey_GamepadDpadDown;
        case SDL_GAMEPAD_BUTTON_DPAD_UP:
            return ImGuiKey_GamepadDpadUp;
        case SDL_GAMEPAD_BUTTON_DPAD_LEFT:
            return ImGuiKey_GamepadDpadLeft;
        case SDL_GAMEPAD_BUTTON_DPAD_RIGHT:
            return ImGuiKey_GamepadDpadRight;
        default:
            return ImGuiKey_None;
        }
    }

    static SDL_GamepadButton button(ImGuiKey k) {
        switch (k) {
        case ImGuiKey_GamepadDpadUp:
            return SDL_GAMEPAD_BUTTON_DPAD_UP;
        case ImGuiKey_GamepadDpadLeft:
            return SDL_GAMEPAD_BUTTON_DPAD_LEFT;
        case ImGuiKey_GamepadDpadRight:
            return SDL_GAMEPAD_BUTTON_DPAD_RIGHT;
        default:
            return SDL_GAMEPAD_BUTTON_DPAD_DOWN;
        }
    }
};

TEST(PadThroughSdl, DrivesTheLauncherAndSurvivesUnplugging) {
    RealFrame f;
    ASSERT_NE(f.window, nullptr);
    ASSERT_TRUE(f.until([&] { return f.focused(); })) << "the window never got the input focus";
    f.plug();
    ASSERT_TRUE(f.until([] { return (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad) != 0; }));

    f.press(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER);
    EXPECT_EQ(f.app->state.page, 1);
    // Graphics opened by pad: its first control, the widescreen box, has the
    // focus; ticking it enables the aspect ratio list below it.
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    EXPECT_TRUE(f.app->stores.settings.widescreen);
    f.press(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    EXPECT_TRUE(f.until([] { return ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId); }));
    f.press(SDL_GAMEPAD_BUTTON_EAST);
    EXPECT_TRUE(f.until([] { return !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId); }));

    // Unplugged with a button held, in the middle of a frame: nothing stays
    // pressed, nothing else changes.
    f.button(SDL_GAMEPAD_BUTTON_DPAD_DOWN, true);
    ASSERT_TRUE(f.until([] { return ImGui::IsKeyDown(ImGuiKey_GamepadDpadDown); }));
    f.midFrame = [&] { f.unplug(); };
    EXPECT_TRUE(f.until([] {
        return (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad) == 0 &&
               !ImGui::IsKeyDown(ImGuiKey_GamepadDpadDown);
    }));
    f.frame();
    f.frame();
    EXPECT_EQ(f.app->state.page, 1);
    EXPECT_TRUE(f.app->keepRunning());

    // Plugged in again: it works as before, Start included.
    f.plug();
    ASSERT_TRUE(f.until([] { return (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad) != 0; }));
    f.press(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER);
    EXPECT_EQ(f.app->state.page, 0);
    // Start is "Play game": the runner's play action answers that this
    // workspace holds no game.
    f.app->state.buildReady = true;
    f.press(SDL_GAMEPAD_BUTTON_START);
    EXPECT_TRUE(f.until([&] { return f.app->state.notice == "Build is missing or changed"; })) << f.app->state.notice;
}

TEST(PadThroughSdl, PressesReachTheLoopWhetherItDrawsOrSleeps) {
    RealFrame f;
    ASSERT_NE(f.window, nullptr);
    ASSERT_TRUE(f.until([&] { return f.focused(); }));
    f.plug();
    ASSERT_TRUE(f.until([] { return (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad) != 0; }));
    // As for a quarter second after any input: frames back to back, no wait
    // in between. A short tap there is still a page turn.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto const frameUntil = [&](std::function<bool()> const& done) {
        while (std::chrono::steady_clock::now() < deadline) {
            f.frame(0);
            if (done()) return true;
        }
        return false;
    };
    for (int page = 1; page <= 2; ++page) {
        f.button(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, true);
        ASSERT_TRUE(frameUntil([] { return ImGui::IsKeyDown(ImGuiKey_GamepadR1); })) << "press " << page << " unseen";
        f.button(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, false);
        ASSERT_TRUE(frameUntil([] { return !ImGui::IsKeyDown(ImGuiKey_GamepadR1); }));
        EXPECT_EQ(f.app->state.page, page);
    }
    // Asleep with nothing else to wake it, the loop wakes for the press.
    f.frame(20);
    f.button(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, true);
    f.frame(20'000);
    f.frame(0);
    EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadR1));
    f.button(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, false);
    EXPECT_TRUE(f.until([] { return !ImGui::IsKeyDown(ImGuiKey_GamepadR1); }));
    EXPECT_EQ(f.app->state.page, 3);
}

// A player holding only a pad, on a fresh workspace: the disc picked in the
// file dialog, the game installed, a setting changed, a cheat ticked with a
// value, everything saved, the game played.
void screenshot(SDL_Window* window, fs::path const& file);

TEST(PadThroughSdl, FromAFreshWorkspaceToPlayingByPadAlone) {
    test_files::TempDir home;
    RealFrame f;
    ASSERT_NE(f.window, nullptr);
    ASSERT_EQ(std::system(("python3 '" DEMO_DIR "/make_workspace.py' '" + f.ws + "' >/dev/null").c_str()), 0);
    // The player keeps the disc image in a folder of their own, beside other
    // files; the launcher's browser finds it there.
    std::string const image = (home.path / "Games" / "Duskmere (Demo).bin").string();
    fs::create_directories(home.path / "Games");
    fs::copy_file(f.ws + "/disc/Duskmere (Demo).bin", image);
    test_files::put(home.path / "Games" / "Duskmere (Demo).cue", "FILE \"Duskmere (Demo).bin\" BINARY\n");
    test_files::put(home.path / "Games" / "manual.pdf", "");
    test_files::put(home.path / "Music" / "theme.ogg", "");
    char const* const realHome = std::getenv("HOME");
    std::string const savedHome = realHome != nullptr ? realHome : "";
    setenv("HOME", home.path.c_str(), 1);
    setenv("DUSKMERE_STANDIN_FAST", "1", 1);
    f.openWorkspace("python3", STANDINS_DIR "/setup_backend.py");
    ASSERT_EQ(f.app->state.page, launcher::setupPage) << "a fresh workspace opens on Disc setup";
    // A local folder answers at once; waiting for it keeps the check in step.
    f.app->form.browser.patience = std::chrono::seconds(60);
    ASSERT_TRUE(f.until([&] { return f.focused(); }));
    f.plug();
    ASSERT_TRUE(f.until([] { return (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad) != 0; }));

    ASSERT_TRUE(f.padTo("Browse##disc"));
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    launcher::FileBrowserState const& browser = f.app->form.browser;
    ASSERT_TRUE(browser.isOpen()) << "the pad gets the launcher's own browser";
    EXPECT_EQ(browser.listing().folder, home.path.string());
    // The browser starts on its first entry, Games; A enters it.
    ASSERT_TRUE(f.until([&] { return f.padFocus() != nullptr && f.padFocus()->labelled("##entry"); }));
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    ASSERT_EQ(browser.listing().folder, (home.path / "Games").string());
    // The image and its cue sheet; the manual is not a disc.
    ASSERT_EQ(browser.listing().entries.size(), 2u);
    if (char const* directory = std::getenv("PAD_SHOT_DIR")) {
        f.frame();
        screenshot(f.window, fs::path(directory) / "browser-1280x800.png");
    }
    ASSERT_TRUE(f.padTo([&]() -> uitest::Item const* {
        std::size_t seen = 0;
        for (uitest::Item const& i : f.items)
            if (i.labelled("##entry") && seen++ == 0) return &i;
        return nullptr;
    }));
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    ASSERT_TRUE(f.until([&] { return f.app->form.discPath.data() == image; })) << f.app->state.notice;
    EXPECT_FALSE(browser.isOpen());
    setenv("HOME", savedHome.c_str(), 1);
    ASSERT_TRUE(f.padTo("Install game"));
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    auto const idle = [&] { return !f.runner->isBusy() && !f.app->busy(); };
    ASSERT_TRUE(f.until([&] { return f.app->busy(); }));
    ASSERT_TRUE(f.until([&] { return idle() && f.app->state.buildReady; })) << f.app->state.notice;
    int const toInstalled = f.presses;

    f.press(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER); // Play
    f.press(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER); // Graphics
    ASSERT_EQ(f.app->state.page, 1);
    ASSERT_TRUE(f.padTo("Widescreen (experimental)"));
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    EXPECT_TRUE(f.app->stores.settings.widescreen);

    for (int i = 0; i < 3; ++i) f.press(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER);
    ASSERT_EQ(f.app->state.page, 4);
    std::size_t const oil = 2; // the third cheat of the demo's list
    ASSERT_EQ(f.app->stores.cheats.entries[oil].name, "Player\\Lantern oil");
    auto const oilBox = [&]() -> uitest::Item const* {
        std::vector<uitest::Item const*> boxes;
        for (uitest::Item const& i : f.items)
            if (i.labelled("##on")) boxes.push_back(&i);
        return boxes.size() > oil ? boxes[oil] : nullptr;
    };
    ASSERT_TRUE(f.padTo(oilBox));
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    ASSERT_TRUE(f.app->stores.cheats.entries[oil].enabled);
    std::uint32_t const before = f.app->stores.cheats.entries[oil].value;
    ASSERT_TRUE(f.padTo("+"));
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    std::uint32_t const chosen = f.app->stores.cheats.entries[oil].value;
    EXPECT_EQ(chosen, before + 2);

    // Y saves from anywhere, as "Save settings" below the page would.
    f.press(SDL_GAMEPAD_BUTTON_NORTH);
    ASSERT_TRUE(f.until([&] { return idle() && !f.app->state.dirty; })) << f.app->state.notice;
    std::ifstream settings(f.scratch.path / "build-release" / "settings.toml");
    std::stringstream text;
    text << settings.rdbuf();
    EXPECT_NE(text.str().find("aspect_ratio = \"16:9\""), std::string::npos) << text.str();

    f.press(SDL_GAMEPAD_BUTTON_START);
    ASSERT_TRUE(f.until([&] { return fs::exists(f.scratch.path / "standin-game-report.txt"); }));
    ASSERT_TRUE(f.until(idle));
    std::ifstream report(f.scratch.path / "standin-game-report.txt");
    std::stringstream played;
    played << report.rdbuf();
    EXPECT_NE(played.str().find("cheat \"Player\\Lantern oil\" value " + std::to_string(chosen) + " applied"),
              std::string::npos)
        << played.str();
    std::printf("pad presses: %d to an installed game, %d in all\n", toInstalled, f.presses);
    unsetenv("DUSKMERE_STANDIN_FAST");
}

// The window's pixels as a PNG in `directory`.
void screenshot(SDL_Window* window, fs::path const& file) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);
    fs::create_directories(file.parent_path());
    EXPECT_NE(stbi_write_png(file.c_str(), width, height, 3, pixels.data(), width * 3), 0) << file;
}

TEST(PadThroughSdl, EveryPageWithThePadFocusAtHandheldSize) {
    char const* directory = std::getenv("PAD_SHOT_DIR");
    if (directory == nullptr) GTEST_SKIP() << "PAD_SHOT_DIR names no folder for the screenshots";
    RealFrame f;
    ASSERT_NE(f.window, nullptr);
    ASSERT_TRUE(f.until([&] { return f.focused(); }));
    f.plug();
    ASSERT_TRUE(f.until([] { return (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad) != 0; }));
    for (int page = 0; page < 6; ++page) {
        if (page > 0) f.press(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER);
        ASSERT_EQ(f.app->state.page, page);
        // Down once: the focus leaves the first control, so it shows moving.
        f.press(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
        f.frame();
        // The back buffer of the frame just drawn again, before its swap.
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        f.app->draw();
        ImGui::Render();
        glClearColor(0.065f, 0.073f, 0.082f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        screenshot(f.window, fs::path(directory) / (std::to_string(page) + "-" +
                                                    launcher::pageLabels[static_cast<std::size_t>(page)] + ".png"));
        SDL_GL_SwapWindow(f.window);
    }
}

// What a stand-in xdg-open first on PATH recorded, one line per call.
std::vector<std::string> openedUrls(fs::path const& record) {
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(PadThroughSdl, TextFieldAsksSteamForItsKeyboardOnASteamDeck) {
    test_files::TempDir bin;
    fs::path const record = bin.path / "opened";
    test_files::put(bin.path / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + record.string() + "'\n");
    fs::permissions(bin.path / "xdg-open", fs::perms::owner_all);
    std::string const path = bin.path.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    setenv("SteamDeck", "1", 1);
    RealFrame f;
    ASSERT_NE(f.window, nullptr);
    ASSERT_TRUE(f.until([&] { return f.focused(); }));
    f.plug();
    ASSERT_TRUE(f.until([] { return (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad) != 0; }));

    // Disc setup opens with its disc field focused; A starts typing there.
    f.press(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER);
    ASSERT_EQ(f.app->state.page, launcher::setupPage);
    EXPECT_TRUE(openedUrls(record).empty()) << "a focused field asks for nothing yet";
    f.press(SDL_GAMEPAD_BUTTON_SOUTH);
    EXPECT_TRUE(f.until([] { return ImGui::GetIO().WantTextInput; }));
    EXPECT_TRUE(f.until([&] { return !openedUrls(record).empty(); })) << "no keyboard asked for";
    f.frame();
    f.frame();
    ASSERT_EQ(openedUrls(record).size(), 1u) << "asked once while the field stays active";
    EXPECT_EQ(openedUrls(record)[0].rfind("steam://open/keyboard", 0), 0u) << openedUrls(record)[0];

    // B leaves the field, and Steam is asked to close its keyboard.
    f.press(SDL_GAMEPAD_BUTTON_EAST);
    EXPECT_TRUE(f.until([] { return !ImGui::GetIO().WantTextInput; }));
    EXPECT_TRUE(f.until([&] { return openedUrls(record).size() >= 2; }));
    EXPECT_EQ(openedUrls(record).back(), "steam://close/keyboard");
    unsetenv("SteamDeck");
}

// Pads as SDL reports them by their USB ids: the hints name their buttons,
// and the button printed A confirms wherever it sits.
TEST(PadThroughSdl, HintsAndConfirmFollowThePadInHand) {
    struct Case {
        char const* model;
        std::uint16_t vendor;
        std::uint16_t product;
        char const* hints;
        SDL_GamepadButton printedA;
    };
    Case const cases[] = {
        {"playstation5", 0x054c, 0x0ce6, "Cross  Select     Circle  Back     L1 / R1  Page     Options  Play game",
         SDL_GAMEPAD_BUTTON_SOUTH},
        {"switch-pro", 0x057e, 0x2009, "A  Select     B  Back     L / R  Page     +  Play game",
         SDL_GAMEPAD_BUTTON_EAST},
        {"xbox-one", 0x045e, 0x02ea, "A  Select     B  Back     LB / RB  Page     Menu  Play game",
         SDL_GAMEPAD_BUTTON_SOUTH},
    };
    char const* directory = std::getenv("PAD_SHOT_DIR");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.model);
        RealFrame f;
        ASSERT_NE(f.window, nullptr);
        f.app->state.buildReady = true;
        ASSERT_TRUE(f.until([&] { return f.focused(); }));
        f.plug(c.vendor, c.product);
        ASSERT_TRUE(f.until([] { return (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad) != 0; }));
        f.press(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER); // Graphics, its first control focused
        ASSERT_EQ(f.app->state.page, 1);
        EXPECT_TRUE(f.until([&] { return f.text.find(c.hints) != std::string::npos; })) << f.text;
        if (directory != nullptr) {
            // The back buffer of the frame just drawn, hints line and all.
            f.frame();
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplSDL3_NewFrame();
            ImGui::NewFrame();
            f.app->draw();
            ImGui::Render();
            glClearColor(0.065f, 0.073f, 0.082f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            screenshot(f.window, fs::path(directory) / (std::string("hints-") + c.model + ".png"));
            SDL_GL_SwapWindow(f.window);
        }
        // The other face button of the pair is back: it leaves the box as it
        // was and takes the focus to the page list.
        SDL_GamepadButton const printedB =
            c.printedA == SDL_GAMEPAD_BUTTON_SOUTH ? SDL_GAMEPAD_BUTTON_EAST : SDL_GAMEPAD_BUTTON_SOUTH;
        f.press(printedB);
        EXPECT_FALSE(f.app->stores.settings.widescreen);
        ASSERT_NE(f.padFocus(), nullptr);
        EXPECT_TRUE(f.padFocus()->labelled("Graphics"));
        f.press(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER);
        f.press(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER); // Graphics again, the box focused
        ASSERT_TRUE(f.padTo("Widescreen (experimental)"));
        f.button(c.printedA, true);
        f.frame();
        f.frame();
        f.button(c.printedA, false);
        EXPECT_TRUE(f.until([&] { return f.app->stores.settings.widescreen; })) << "the printed A did not confirm";
        f.frame();
    }
}

} // namespace
