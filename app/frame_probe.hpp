#pragma once
// Start-up benchmark and smoke-test hook. In the probe build
// (DUSKMERE_FRAME_PROBE) the program prints the wall-clock time at which its
// first frame was presented, a "window-metrics" line whenever what the window
// reports changes, runs a fixed number of frames (DUSKMERE_PROBE_FRAMES,
// default 120; 0 runs until closed), prints its peak resident memory and asks
// to stop. In every other build it does nothing.
#ifdef DUSKMERE_FRAME_PROBE
#include <SDL3/SDL.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace launcher {

class FrameProbe {
public:
    FrameProbe() {
        if (char const* limit = std::getenv("DUSKMERE_PROBE_FRAMES")) frameLimit_ = std::atoi(limit);
    }

    // Call after each swap; true when the program should stop.
    bool presented() {
        ++frames_;
        if (frames_ == 1) {
            timespec t{};
            clock_gettime(CLOCK_REALTIME, &t);
            std::printf("first-frame-ns %lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
            std::fflush(stdout);
        }
        reportMetrics();
        if (frameLimit_ <= 0 || frames_ < frameLimit_) return false;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) std::printf("peak %s\n", line.c_str() + 6);
        std::fflush(stdout);
        return true;
    }

private:
    // Read back from SDL and the user-interface context rather than from the
    // computed metrics, so the line shows what the window really got; sizes
    // applied asynchronously by the window system show up a few frames later.
    void reportMetrics() {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (window == nullptr) return;
        int w = 0, h = 0, pw = 0, ph = 0, mw = 0, mh = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
        SDL_GetWindowMinimumSize(window, &mw, &mh);
        float fontPixels = 0.0f;
        float fontSize = 0.0f;
        if (ImGui::GetCurrentContext() != nullptr) {
            ImGuiIO const& io = ImGui::GetIO();
            // Between frames GetFontSize() returns the unscaled size, so the
            // drawn size is derived the way NewFrame derives it.
#if IMGUI_VERSION_NUM >= 19200
            if (!io.Fonts->Sources.empty()) fontPixels = io.Fonts->Sources[0].SizePixels;
            ImGuiStyle const& style = ImGui::GetStyle();
            fontSize = style.FontSizeBase * style.FontScaleMain * io.FontGlobalScale;
#else
            if (!io.Fonts->ConfigData.empty()) fontPixels = io.Fonts->ConfigData[0].SizePixels;
            if (!io.Fonts->Fonts.empty()) fontSize = io.Fonts->Fonts[0]->FontSize * io.FontGlobalScale;
#endif
        }
        char const* driver = SDL_GetCurrentVideoDriver();
        char line[256];
        std::snprintf(line, sizeof line,
                      "window-metrics driver=%s display-scale=%.2f pixel-density=%.2f window=%dx%d pixels=%dx%d "
                      "minimum=%dx%d font-pixels=%.1f font-size=%.1f",
                      driver != nullptr ? driver : "none", static_cast<double>(SDL_GetWindowDisplayScale(window)),
                      static_cast<double>(SDL_GetWindowPixelDensity(window)), w, h, pw, ph, mw, mh,
                      static_cast<double>(fontPixels), static_cast<double>(fontSize));
        if (lastMetrics_ == line) return;
        lastMetrics_ = line;
        std::printf("%s\n", line);
        std::fflush(stdout);
    }

    int frames_ = 0;
    int frameLimit_ = 120;
    std::string lastMetrics_;
};

} // namespace launcher
#else
namespace launcher {
struct FrameProbe {
    bool presented() { return false; }
};
} // namespace launcher
#endif

// Latency benchmark hook (DUSKMERE_LATENCY_PROBE): for each mouse button
// press, prints the milliseconds from the X server's time of the press to
// the swap of the first frame that handled it.
// With DUSKMERE_BENCH_PAD=1 it also plugs in a virtual gamepad at start and,
// once something is written to the FIFO DUSKMERE_BENCH_PAD_TRIGGER names (at
// once without one), presses its right shoulder 20 times, 300 ms apart, timing each from
// the press itself. The benchmark writes when the window has the focus
// again: unfocused, the launcher reads no pad, and presses made then
// would be lost.
#ifdef DUSKMERE_LATENCY_PROBE
#include "pad_polling.hpp"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_timer.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace launcher {

class LatencyProbe {
public:
    LatencyProbe() {
        char const* pad = std::getenv("DUSKMERE_BENCH_PAD");
        if (pad == nullptr || std::string(pad) != "1") return;
        SDL_JoystickID const id = attachVirtualPad("Benchmark pad");
        joystick_ = id != 0 ? SDL_OpenJoystick(id) : nullptr;
        if (joystick_ == nullptr) return;
        char const* trigger = std::getenv("DUSKMERE_BENCH_PAD_TRIGGER");
        trigger_ = trigger != nullptr ? trigger : "";
        presser_ = std::thread([this] {
            // Opening a FIFO for reading sleeps until the benchmark writes
            // to it, without a wake that would show in the idle figures.
            if (!trigger_.empty()) {
                int const fd = ::open(trigger_.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
            for (int i = 0; i < 20 && !stop_; ++i) {
                padPressNs_ = SDL_GetTicksNS();
                SDL_SetJoystickVirtualButton(joystick_, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, true);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                SDL_SetJoystickVirtualButton(joystick_, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, false);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }
    ~LatencyProbe() {
        stop_ = true;
        if (!trigger_.empty()) {
            // Wakes a presser still waiting for the benchmark.
            int const fd = ::open(trigger_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
        if (presser_.joinable()) presser_.join();
        if (joystick_ != nullptr) SDL_CloseJoystick(joystick_);
    }
    LatencyProbe(LatencyProbe const&) = delete;
    LatencyProbe& operator=(LatencyProbe const&) = delete;

    void event(SDL_Event const& e) {
        if (pending_ != 0) return;
        if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN) pending_ = e.common.timestamp;
        if (e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) pending_ = padPressNs_;
    }
    void presented() {
        if (pending_ == 0) return;
        std::printf("latency-ms %.2f\n", static_cast<double>(SDL_GetTicksNS() - pending_) / 1e6);
        std::fflush(stdout);
        pending_ = 0;
    }

private:
    Uint64 pending_ = 0;
    SDL_Joystick* joystick_ = nullptr;
    std::string trigger_;
    std::thread presser_;
    std::atomic<bool> stop_{false};
    std::atomic<Uint64> padPressNs_{0};
};

} // namespace launcher
#else
union SDL_Event;
namespace launcher {
struct LatencyProbe {
    void event(SDL_Event const&) {}
    void presented() {}
};
} // namespace launcher
#endif
