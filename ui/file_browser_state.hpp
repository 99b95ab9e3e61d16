#pragma once
// The launcher's own file browser, for a player holding a pad, where the
// system's dialog would want a mouse: which folder it shows, what is picked
// there, and how a choice or a cancel is delivered. It answers into the same
// BrowseResult slot, through the same callback, as the system's dialog, so
// the field takes the choice with the same checks and messages. No drawing
// here: file_browser.hpp draws it.
#include "ui/directory_listing.hpp"

#include <string>
#include <vector>

namespace launcher {

struct BrowseResult;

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
    // `message` says why. False then.
    bool enter(std::string const& path, std::string const& select = {});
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

private:
    void deliver(char const* path);

    BrowseResult* target = nullptr;
    std::string heading;
    ListingOptions options;
    Listing shown;
    std::vector<Place> jumps;
    bool showAll = false;
    std::string lastChosenFrom;
};

} // namespace launcher
