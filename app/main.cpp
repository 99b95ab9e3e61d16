// Entry point: the error-dialog mode, or the launcher window with its frame loop.
#include "actions/action_runner.hpp"
#include "actions/readiness.hpp"
#include "actions/setup_progress.hpp"
#include "actions/workspace_lock.hpp"
#include "artwork.hpp"
#include "command_line.hpp"
#include "display_mode.hpp"
#include "fonts.hpp"
#include "frame_pacing.hpp"
#include "frame_probe.hpp"
#include "game_mode.hpp"
#include "launcher.hpp"
#include "pad_polling.hpp"
#include "startup.hpp"
#include "ui/gamepad.hpp"
#include "ui/page_context.hpp"
#include "ui/style.hpp"
#include "ui/translate.hpp"
#include "video_driver.hpp"
#include "window_metrics.hpp"

#include <SDL3/SDL.h>
#include <SDL3/SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

int showErrorDialog(std::string const& message) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ReDuskmere", message.c_str(), nullptr)) return 0;
    SDL_Log(_("%s\nCannot show error dialog: %s"), message.c_str(), SDL_GetError());
    return 1;
}

// The language speech-dispatcher is asked to speak: the first the player's
// environment names, as the catalogues are chosen ("de" of "de_DE.UTF-8").
std::string speechLanguage() {
    for (char const* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        char const* const value = std::getenv(name);
        if (value == nullptr || *value == 0) continue;
        std::string language(value);
        language = language.substr(0, language.find_first_of(":_.@"));
        if (language == "C" || language == "POSIX") return {};
        return language;
    }
    return {};
}

// Fits the scaled window into the usable area of the display it opened on
// and centres it there.
void placeWindow(SDL_Window* window, launcher::WindowMetrics const& metrics) {
    launcher::ScreenArea usable;
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(SDL_GetDisplayForWindow(window), &bounds))
        usable = {bounds.x, bounds.y, bounds.w, bounds.h};
    launcher::WindowBorders borders;
    if (!SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom, &borders.right)) borders = {};
    launcher::WindowPlacement const place = launcher::placeWindow(metrics, usable, borders);
    SDL_SetWindowMinimumSize(window, place.minWidth, place.minHeight);
    SDL_SetWindowSize(window, place.width, place.height);
    if (usable.width > 0) SDL_SetWindowPosition(window, place.x, place.y);
}

} // namespace

int main(int argc, char** argv) {
    launcher::setUpTranslations();
    using launcher::CommandLine;
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLine commandLine = launcher::parseCommandLine(arguments);
    switch (commandLine.mode) {
    case CommandLine::Mode::errorDialog:
        return showErrorDialog(commandLine.message);
    case CommandLine::Mode::invalid:
        return 2;
    case CommandLine::Mode::usage:
        SDL_Log("%s", launcher::usageText);
        return 2;
    case CommandLine::Mode::launch:
        break;
    }

    std::string workspace;
    try {
        workspace = std::filesystem::absolute(commandLine.workspace).string();
    } catch (std::exception const& e) {
        SDL_Log(_("Invalid workspace: %s"), e.what());
        return 1;
    }
    bool const waylandSession = std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("WAYLAND_SOCKET") != nullptr;
    char const* const steamDeck = std::getenv("SteamDeck");
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER,
                launcher::videoDriverOrder(waylandSession,
                                           steamDeck != nullptr && *steamDeck != 0 && std::string(steamDeck) != "0",
                                           std::getenv("DISPLAY") != nullptr));
    // The close button then sends only its own event, so that SDL_EVENT_QUIT
    // means SIGTERM, SIGINT or the session ending: SDL's handlers turn those
    // signals into that event, and a setup is then cancelled without asking.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    launcher::takeOverPadPolling();
    launcher::treatHangupAsTerminate();
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
        SDL_Log(_("SDL initialization failed: %s"), SDL_GetError());
        return 1;
    }
    launcher::quitSignalsToMainThread();
    // Hashing the installed game, decoding the cover and asking fontconfig
    // (which reads its caches) need nothing from the window, so they run
    // while it and its context are made; start-up loading takes their
    // answers, and only the cover's texture waits for the context. They start
    // only once SDL_Init has returned: without a session bus, SDL's D-Bus set-up
    // forks a helper, and a child forked while another thread holds an
    // allocator's lock can hang before it runs the helper, leaving the launcher
    // waiting for it with no window (seen under AddressSanitizer).
    std::future<bool> readyCheck =
        std::async(std::launch::async, [path = std::filesystem::path(workspace)] { return launcher::ready(path); });
    std::future<std::unique_ptr<launcher::artwork_detail::Pixels>> coverDecode =
        std::async(std::launch::async, [path = std::filesystem::path(workspace) / launcher::coverPath] {
            auto pixels = std::make_unique<launcher::artwork_detail::Pixels>();
            launcher::artwork_detail::decode(path, *pixels);
            return pixels;
        });
    std::future<std::shared_ptr<launcher::FontSearch>> fontSearch =
        std::async(std::launch::async, launcher::searchFonts);

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("Duskmere", 960, 700,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
    if (window == nullptr) {
        SDL_Log(_("Cannot create launcher window: %s"), SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetWindowMinimumSize(window, 760, 600);
    SDL_GLContext glContext = SDL_GL_CreateContext(window);
    if (glContext == nullptr) {
        SDL_Log(_("Cannot create launcher OpenGL context: %s"), SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, glContext);
    SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;

    bool const gameMode = launcher::gameModeSession(std::getenv);
    bool const readableText = launcher::readableTextWanted(gameMode, launcher::logicalDisplayHeight(window));
    float const textPixels = readableText ? launcher::readableTextPixels : launcher::normalTextPixels;
    launcher::WindowMetrics const metrics =
        launcher::windowMetrics(SDL_GetWindowDisplayScale(window), SDL_GetWindowPixelDensity(window), textPixels);
    placeWindow(window, metrics);
    launcher::Fullscreen fullscreen(window, [window, &metrics] { placeWindow(window, metrics); });
    fullscreen.set(gameMode);
    launcher::setWindowIcon(window);
    launcher::styleLauncher(metrics.uiScale);
    if (readableText) launcher::tightenForLargerText(metrics.uiScale);
    ImFontConfig font;
    font.SizePixels = metrics.fontPixels;
    io.Fonts->AddFontDefault(&font);
    // Declared after the context and destroyed after it: the atlas reads the mapped files.
    launcher::FallbackFonts fallbackFonts(fontSearch.get());
    fallbackFonts.attach(*io.Fonts);
    io.FontGlobalScale = metrics.fontGlobalScale;

    ImGui_ImplSDL3_InitForOpenGL(window, glContext);
    // Every connected pad drives the launcher, not only the first one found.
    ImGui_ImplSDL3_SetGamepadMode(ImGui_ImplSDL3_GamepadMode_AutoAll);
    ImGui_ImplOpenGL3_Init("#version 330");

    {
        // Start-up loading, then the objects the loop needs; the braces give
        // teardown its order: progress, runner, then the cover, all while
        // the OpenGL context is current.
        launcher::Artwork cover;
        launcher::Stores stores;
        // Held until the launcher ends; the kernel drops it if it dies.
        launcher::WorkspaceLock const workspaceLock(workspace);
        // The cover's file is the one coverDecode read; get() throws what
        // decoding threw, which start-up loading turns into the notice.
        launcher::StartupState const startup = launcher::loadWorkspace(
            workspace, stores, [&] { return readyCheck.get(); },
            [&](std::filesystem::path const&) { cover.upload(*coverDecode.get()); }, workspaceLock.locked(),
            workspaceLock.notice());

        launcher::ActionRunner runner(commandLine.python, commandLine.backend, workspace);
        // The runner's worker wakes the sleeping loop through SDL's queue.
        std::uint32_t const wakeEvent = SDL_RegisterEvents(1);
        if (wakeEvent != 0) {
            runner.wake = [wakeEvent] {
                SDL_Event event{};
                event.type = wakeEvent;
                SDL_PushEvent(&event);
            };
        }
        launcher::SetupProgress progress(std::filesystem::path(workspace) / "launcher-process.log");
        launcher::PageContext context = launcher::makePageContext(metrics.uiScale);
        context.gameMode = gameMode;
        launcher::fitLargerText(context, textPixels / launcher::normalTextPixels);
        launcher::Launcher app(workspace, runner, progress, cover, window, context);
        app.toggleFullscreen = [&fullscreen] { fullscreen.toggle(); };
        app.stores = std::move(stores);
        app.adopt(startup);
        app.offerRecovery();
        app.offerStrayStop();
        app.wakeEventType = wakeEvent;
        // A logout takes the display before any signal's question could be
        // answered: the unsaved changes are kept for the next start.
        app.displayGone = [window] { return launcher::waylandDisplayFailed(window); };
        launcher::keepChangesWhenXDisplayDies(&app, window);
        app.openVoice = [](std::string& whySilent) {
            return launcher::openSpeechDispatcher(speechLanguage(), whySilent);
        };
        app.preferencesPath = launcher::launcherPreferencesPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        app.preferences = launcher::loadLauncherPreferences(app.preferencesPath);
        if (app.preferences.speech) app.setSpeech(true, false);
        app.reducedMotion = app.preferences.reducedMotion;
        // A disc check's line arrives on its own thread, like a completion.
        if (wakeEvent != 0) app.discCheck.setWake(runner.wake);

        launcher::PadReader pads;
        launcher::FrameProbe probe;
        launcher::LatencyProbe latency;
        launcher::FramePacer pacer;
        for (;;) {
            app.beginFrame();
            SDL_WindowFlags const flags = SDL_GetWindowFlags(window);
            bool const hidden = (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN | SDL_WINDOW_OCCLUDED)) != 0;
            app.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
            pads.setFocused(app.focused);
#if defined(DUSKMERE_ALWAYS_DRAW) || defined(DUSKMERE_FRAME_PROBE) // they compare every frame
            int const wait = 0;
#else
            launcher::PaceState pace;
            pace.busy = runner.isBusy() && app.busyTextMoves();
            pace.focused = app.focused;
            pace.animating = app.animating();
            pace.progressPollMs = app.msUntilProgressPoll(SDL_GetTicks());
            pace.dialogOpen = app.form.openDialogs > 0;
            pace.captureArmed = app.capture.armed();
            pace.textInput = ImGui::GetIO().WantTextInput;
            pace.padHeld = launcher::padRepeatHeld();
            pace.hidden = hidden;
            pace.uiTime = ImGui::GetTime();
            int const wait = pacer.waitMs(pace, SDL_GetTicks());
#endif
            // The runner's wakes are no input: they need one frame, not the
            // frames that let hover and popups settle.
            bool input = false;
            auto const handle = [&](SDL_Event const& event) {
                if (event.type != wakeEvent) input = true;
                latency.event(event);
                if (app.handleEvent(event)) ImGui_ImplSDL3_ProcessEvent(&event);
            };
            launcher::collectEvents(pads, wait, handle);
            if (input) pacer.sawEvent(SDL_GetTicks());
            app.beforeFrame();
            if (hidden) {
                // Completions and dialog answers are still collected; the
                // frame is drawn once the window shows again.
                if (!app.keepRunning()) break;
                continue;
            }

            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplSDL3_NewFrame();
            ImGui::NewFrame();
            app.draw();

            ImGui::Render();
            int width = 0;
            int height = 0;
            SDL_GetWindowSizeInPixels(window, &width, &height);
            glViewport(0, 0, width, height);
            ImVec4 const background = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
            glClearColor(background.x, background.y, background.z, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            SDL_GL_SwapWindow(window);
            pacer.drewFrame();
            latency.presented();
            if (probe.presented() || !app.keepRunning()) break;
        }
        launcher::keepChangesWhenXDisplayDies(nullptr, nullptr);
        if (app.form.openDialogs > 0) {
            // Ended by a signal while the system's file dialog was still
            // open: its thread will answer into the launcher's state, which
            // teardown would free under it. The unsaved changes are kept; the
            // kernel frees the rest.
            SDL_Log("Ending with a file dialog still open.");
            std::fflush(nullptr);
            std::_Exit(0);
        }
    }

    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DestroyContext(glContext);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
