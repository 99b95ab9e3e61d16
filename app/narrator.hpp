#pragma once
// What the launcher says, decided from what one frame shows: the focused
// control, the page, the footer's notice, a running action's stage and a
// dialog that opened. Only what changed since the frame before is said, so a
// frame drawn again for hover or a blinking cursor says nothing.
#include "ui/speech.hpp"
#include "ui/widget_description.hpp"

#include <string>

namespace launcher {

struct SpokenScene {
    std::string page;        // the page's name, as in the page list
    WidgetDescription focus; // kind none: nothing focused
    std::string notice;      // the footer's notice, empty when none
    std::string busy;        // the running action's label or setup stage, empty when nothing runs
    std::string dialog;      // title and words of a dialog that opened in this frame
    std::string place;       // the folder a browser shows, with its count
};

class Narrator {
public:
    // Says what differs from the last scene. The first scene after speech is
    // turned on says the page and the focus.
    void frame(SpokenScene const& scene, Voice& voice);
    // Forgets the last scene, so that the next one is said whole.
    void restart() { started = false; }

private:
    bool started = false;
    SpokenScene last;
};

} // namespace launcher
