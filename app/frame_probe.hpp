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
