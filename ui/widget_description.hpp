#pragma once
// What one control is, in words: the focused control's description is taken
// where the control is drawn, once per frame, so that what is said and what
// is shown come from the same label and the same value. Speech reads it; a
// bridge to a desktop screen reader could read the same.
#include <string>

namespace launcher {

enum class WidgetKind {
    none, // nothing has the focus
    button,
    checkbox,
    slider,
    list,   // a closed drop-down list, its value the choice shown
    option, // an entry of an open list or of the file browser
    textField,
    section,   // a header that opens and closes what is below it
    pageEntry, // an entry of the page list
    text,      // an explanation the focus may rest on
    area,      // a part of the window the keyboard enters to reach its controls
};

struct WidgetDescription {
    WidgetKind kind = WidgetKind::none;
    std::string label;
    std::string value;       // a slider's or list's value as shown; a text field's text
    bool checked = false;    // checkbox: ticked; section: open; page entry: the page shown
    bool disabled = false;   // drawn dimmed
    std::string whyDisabled; // said after "dimmed"; empty when nothing explains it
    unsigned int id = 0;     // ImGui's id of the control

    bool operator==(WidgetDescription const&) const = default;
};

// "Widescreen, checkbox, ticked"; "Volume, slider, 70 percent"; "Quality
// preset, list, Balanced"; "Play game, button, dimmed, Game running". In the
// player's language; empty for no control.
std::string spokenPhrase(WidgetDescription const& widget);

// A label as ImGui takes it, as the player sees it: what stands before
// "##" (or "###"); a label wholly hidden behind "##" (drawn apart, above its
// control) gives what follows it.
std::string shownLabel(char const* label);

} // namespace launcher
