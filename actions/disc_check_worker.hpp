#pragma once
// The disc check off the frame loop. A file on a sleeping drive or a network
// share can take seconds to answer even a header read, and the frame must
// never wait for it; so the checks run on a thread of their own, one at a
// time, and the page asks each frame whether the line for what its field
// shows has arrived.
//
// The newest request of a field wins: a check asked for while another waits
// replaces it, and a line for a path the field no longer shows is never
// handed out. Typing is debounced by the caller's delay, so a path typed
// letter by letter is checked once the typing pauses.
//
// A check that hangs in the kernel (an unreachable network share) cannot be
// interrupted; after `slowAfter` the field says so, and at destruction the
// worker is left to finish on its own instead of holding up the launcher's
// exit. Its state is shared with the thread, so nothing it touches goes away
// under it.
#include "disc_check.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace launcher {

enum class DiscField { disc, bios };

class DiscCheckWorker {
public:
    using Check = std::function<DiscLine(DiscField, std::string const&)>;

    // `check` runs on the worker thread; by default checkDisc against the
    // accepted disc, or checkBios. A relative path is taken from `base`, the
    // folder setup runs in, so that the file looked at is the one setup
    // will be given.
    DiscCheckWorker(AcceptedDisc accepted, std::filesystem::path base);
    explicit DiscCheckWorker(Check check);
    ~DiscCheckWorker();
    DiscCheckWorker(DiscCheckWorker const&) = delete;
    DiscCheckWorker& operator=(DiscCheckWorker const&) = delete;

    // Checks `path` for `field` once `delay` has passed without a newer
    // request for it. An empty path only withdraws the field's request.
    void request(DiscField field, std::string path, std::chrono::milliseconds delay = {});

    // The line for `path` in `field`: the finished check's, "checking" while
    // it runs or waits, or nothing when `path` was never asked for.
    struct Shown {
        bool checking = false;
        DiscLine line;
    };
    std::optional<Shown> shown(DiscField field, std::string const& path) const;

    // The path last asked for in the field, "" when none.
    std::string requested(DiscField field) const;

    // Called on the worker thread whenever a line is ready, to wake a frame
    // loop that sleeps until something happens. Safe to set at any time.
    void setWake(std::function<void()> wake);

    static constexpr std::chrono::milliseconds slowAfter{4000};

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
};

} // namespace launcher
