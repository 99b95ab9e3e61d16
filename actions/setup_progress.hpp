#pragma once
// The stage line of the footer while the setup backend runs. The backend's
// output goes to the process log; this reads the part of the log written
// since the current setup began and keeps the text of its latest progress
// line. Used on the frame-loop thread only.
//
// A backend may print without pause or write one line without end, so a poll
// reads only what was appended since the last one, at most a bounded amount,
// and keeps at most one bounded partial line: its cost and the launcher's
// memory do not grow with the output.
#include <cstddef>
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

// What the footer shows for a stage from setupStage: the backend's own words
// (in whatever language it writes them) inside the frame "3 / 7  ..." in the
// player's ("Schritt 3 von 7: ..." in German). Any other text is translated as it is, as the launcher's own.
std::string stageCaption(std::string const& stage);

class SetupProgress {
public:
    using Clock = std::function<std::uint64_t()>;

    // Only the first maxLine bytes of a line are looked at; the rest of a
    // longer line is skipped. A progress line is a few dozen bytes.
    static constexpr std::size_t maxLine = 64 * 1024;
    // The most one poll reads (a few milliseconds), so that a burst of output
    // never holds a frame back for long; three polls a second keep up with a
    // backend printing 100 MiB/s. A poll that stops short lets the next one
    // come without waiting out the 300 ms.
    static constexpr std::size_t maxPollBytes = 64 * 1024 * 1024;

    // The clock defaults to SDL_GetTicks; tests hand in their own.
    explicit SetupProgress(std::filesystem::path logPath, Clock clock = {});

    // Before every setup: later polls read only what is appended from here on.
    void restart();

    // Reads the log at most once per 300 ms, unless the last poll stopped
    // short of its end; cheap to call every frame.
    void poll();

    std::filesystem::path path;
    std::streamoff offset = 0; // where the next poll reads: all before it was seen
    std::uint64_t lastPoll = 0;
    std::string stage;
    std::string partial; // the start of the line still being written, at most maxLine bytes
    bool behind = false; // the last poll stopped before the end of the log
    // The older part of the log as last seen: when the log is moved there
    // (it reached its cap), the rest of what was not read yet is read there.
    std::uint64_t olderIdentity = 0;

private:
    void take(std::string_view bytes);
    // Reads from `offset` on; returns the bytes left of `budget`.
    std::size_t readFrom(int fd, std::size_t budget);
    void line(std::string_view bytes);

    Clock clock;
};

} // namespace launcher
