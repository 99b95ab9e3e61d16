#pragma once
// Start-up benchmark hook. In the benchmark build (DUSKMERE_FRAME_PROBE) the
// program prints the wall-clock time at which its first frame was presented,
// runs a fixed number of frames, prints its peak resident memory and asks to
// stop. In every other build it does nothing.
#ifdef DUSKMERE_FRAME_PROBE
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace launcher {

class FrameProbe {
public:
    // Call after each swap; true when the program should stop.
    bool presented() {
        ++frames_;
        if (frames_ == 1) {
            timespec t{};
            clock_gettime(CLOCK_REALTIME, &t);
            std::printf("first-frame-ns %lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
        }
        if (frames_ < 120) return false;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) std::printf("peak %s\n", line.c_str() + 6);
        std::fflush(stdout);
        return true;
    }

private:
    int frames_ = 0;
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
#ifdef DUSKMERE_LATENCY_PROBE
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_timer.h>

#include <cstdio>

namespace launcher {

class LatencyProbe {
public:
    void event(SDL_Event const& e) {
        if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN && pending_ == 0) pending_ = e.common.timestamp;
    }
    void presented() {
        if (pending_ == 0) return;
        std::printf("latency-ms %.2f\n", static_cast<double>(SDL_GetTicksNS() - pending_) / 1e6);
        std::fflush(stdout);
        pending_ = 0;
    }

private:
    Uint64 pending_ = 0;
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
