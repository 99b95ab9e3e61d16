#pragma once
// The stage line of the footer while the setup backend runs. The backend's
// output goes to the process log; this reads the part of the log written
// since the current setup began and keeps the text of its latest progress
// line. Used on the frame-loop thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ios>
#include <string>
#include <string_view>

namespace launcher {

// "[setup 3/7] Verifying image" gives "3 / 7  Verifying image"; any line
// that is not a progress line gives an empty string.
std::string setupStage(std::string_view line);

class SetupProgress {
public:
    using Clock = std::function<std::uint64_t()>;

    // The clock defaults to SDL_GetTicks; tests hand in their own.
    explicit SetupProgress(std::filesystem::path logPath, Clock clock = {});

    // Before every setup: later polls read only what is appended from here on.
    void restart();

    // Reads the log at most once per 300 ms; cheap to call every frame.
    void poll();

    std::filesystem::path path;
    std::streamoff offset = 0;
    std::uint64_t lastPoll = 0;
    std::string stage;

private:
    Clock clock;
};

} // namespace launcher
