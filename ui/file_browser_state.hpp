#pragma once
// The launcher's own file browser, for a player holding a pad, where the
// system's dialog would want a mouse: which folder it shows, what is picked
// there, and how a choice or a cancel is delivered. It answers into the same
// BrowseResult slot, through the same callback, as the system's dialog, so
// the field takes the choice with the same checks and messages. No drawing
// here: file_browser.hpp draws it.
#include "ui/directory_listing.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

struct BrowseResult;

// Reads folders off the frame loop. A folder on a hung network mount or a
// slow automount can block its reader for minutes; the frame must go on,
// showing "Reading…" and answering B. Each read runs on a thread of its own
// that is left behind if it hangs, so that the player can go elsewhere;
// at most maxReaders such threads live at once, and a read asked for beyond
// that waits for one of them. Only the latest read's answer is taken.
class FolderReader {
public:
    static constexpr int maxReaders = 3;

    struct Job {
        std::vector<std::string> folders; // tried in order; the first that can be read wins
        ListingOptions options;
        std::string select;           // the entry to select in it
        bool cancelOnFailure = false; // B's read of the folder above
    };
    struct Outcome {
        Job job;
        Listing listing;
        bool ok = false; // some folder could be read (perhaps in part)
    };

    FolderReader();
    ~FolderReader();
    FolderReader(FolderReader const&) = delete;
    FolderReader& operator=(FolderReader const&) = delete;

    // Starts `job`, replacing any read whose answer is still due, then waits
    // up to `patience` for it: a local folder is shown in the same frame.
    void start(Job job, std::chrono::milliseconds patience);
    // The latest job's outcome, once; starts a job that waited for a thread.
    std::optional<Outcome> take();
    bool pending() const;
    // The folder the pending read is on; empty when none.
    std::string pendingFolder() const;

    struct Shared;

private:
    void launch();
    std::shared_ptr<Shared> shared;
};

class FileBrowserState {
public:
    // Opens on `result`: in the folder of `currentValue` when it can be read,
    // else the last folder a file was chosen from, else home, else "/".
    // `patterns` as the system dialog's filter ("cue;bin;iso;chd"); empty
    // for any file.
    void open(BrowseResult& result, std::string title, std::string const& patterns, std::string const& currentValue);
    bool isOpen() const { return target != nullptr; }

    // A: enters a folder, chooses a usable file, or says why it cannot.
    void activate(std::size_t index);
    // B: the folder above, with the folder left selected; at "/", or when
    // the folder above cannot be read, a cancel.
    void goUp();
    // Reads `path` afresh; when it cannot be read the listing stays and
    // `message` says why. The read runs off the frame (see FolderReader);
    // false when it failed within `patience`.
    bool enter(std::string const& path, std::string const& select = {});
    // Takes a read that finished after `patience`; called every frame.
    void poll();
    // A folder is being read: the browser says so and waits.
    bool reading() const { return reader.pending(); }
    std::string readingFolder() const { return reader.pendingFolder(); }
    void setShowAll(bool all);
    // Delivers a cancel, as the system dialog's empty answer.
    void cancel();

    std::string const& title() const { return heading; }
    Listing const& listing() const { return shown; }
    std::vector<Place> const& places() const { return jumps; }
    bool showingAll() const { return showAll; }
    std::string const& lastFolder() const { return lastChosenFrom; }

    // Set when the view must bring `selected` into sight and focus (a new
    // folder, a page step); the drawing clears it.
    std::size_t selected = 0;
    bool focusPending = false;
    // Why the last action did nothing: an unreadable folder, a pipe.
    std::string message;
    // Where home is and whose removable media to offer; the environment's
    // HOME and USER by default.
    std::string home;
    std::string user;
    // How long a frame waits for a folder before it shows "Reading…".
    std::chrono::milliseconds patience{30};

private:
    void deliver(char const* path);
    // Starts reading the first of `folders` that can be read; false when it
    // is known already that none could.
    bool read(std::vector<std::string> folders, std::string const& select, bool cancelOnFailure);
    void show(FolderReader::Outcome&& outcome);
    FolderReader reader;

    BrowseResult* target = nullptr;
    std::string heading;
    ListingOptions options;
    Listing shown;
    std::vector<Place> jumps;
    bool showAll = false;
    std::string lastChosenFrom;
};

} // namespace launcher
