#pragma once
// Runs real page and frame code in a headless ImGui context and drives it
// through ImGui's own input queue, the way a player would: find a widget by
// its label in the last frame, move the mouse there, press and release.
// Needs the ImGui build with the item hooks (duskmere_imgui_testable).
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace uitest {

struct Item {
    ImGuiID id = 0;
    std::string label;    // as passed to the widget, "##" part included
    ImGuiID seed = 0;     // the ID stack's top when the item was added: widgets that never
                          // report their label (combos, table headers) are found by its hash
    bool visible = false; // inside its window's clipping area, so the mouse can reach it
    std::string window;   // name of the window it was drawn in
    ImRect rect;          // what the pad's focus outlines: a combo's or a slider's frame
    ImRect whole;         // with the label beside it, where the widget has one
    ImGuiItemFlags itemFlags = 0;
    ImGuiItemStatusFlags status = 0;

    bool disabled() const { return (itemFlags & ImGuiItemFlags_Disabled) != 0; }
    bool checked() const { return (status & ImGuiItemStatusFlags_Checked) != 0; }
    ImVec2 centre() const { return rect.GetCenter(); }
    bool labelled(std::string_view text) const;
};

// Records the items of frames a test draws itself, such as a real window's,
// from beginRecording to endRecording; the context needs TestEngineHookItems.
void beginRecording(std::vector<Item>& items);
void endRecording();

// The d-pad direction that moves the pad's focus from `at` towards `target`;
// down when either is unknown.
ImGuiKey padStepToward(Item const* at, Item const* target);

class Harness {
public:
    // before: runs ahead of ImGui::NewFrame (the frame loop's pre-frame work);
    // draw: runs between NewFrame and Render.
    Harness(std::function<void()> draw, float width = 960, float height = 700, float uiScale = 1.0f);
    ~Harness();
    Harness(Harness const&) = delete;
    Harness& operator=(Harness const&) = delete;

    std::function<void()> before;
    std::function<void()> draw;

    // Runs one frame (or n), recording the items and the text drawn.
    void frame(int n = 1);

    // In the last frame; null when no item had this label. Widgets that do
    // not report their label (combos, for one) are matched by the ID the
    // label gives them.
    Item const* find(std::string_view label) const;
    // Every item of the last frame with this label, in drawing order; for
    // widgets that share a hidden label under different IDs, such as the
    // rows of a table.
    std::vector<Item> findAll(std::string_view label) const;
    // The same, failing the test when missing.
    Item const& item(std::string_view label) const;
    std::vector<Item> const& items() const { return frameItems; }

    // Every text the last frame drew, lines as ImGui logged them.
    std::string const& text() const { return frameText; }
    bool shows(std::string_view text) const;

    // Input through ImGui's queue; each runs the frames it needs.
    void moveMouse(ImVec2 position);
    void click(std::string_view label, ImGuiMouseButton button = ImGuiMouseButton_Left);
    void clickAt(ImVec2 position, ImGuiMouseButton button = ImGuiMouseButton_Left);
    void ctrlClick(std::string_view label);
    // Turns the mouse wheel over `position` (positive lines scroll up).
    void wheel(ImVec2 position, float lines);

    // Opens the combo `combo` and clicks its entry `entry`.
    void choose(std::string_view combo, std::string_view entry);
    void press(ImGuiKey key, bool ctrl = false);
    void type(std::string_view text);

    // A gamepad, through ImGui's gamepad keys as the SDL backend feeds them.
    // Presses and releases `key`.
    void pad(ImGuiKey key);
    // The item the pad's focus is on in the last frame; null when none.
    Item const* padFocus() const;
    // Moves the pad's focus with the d-pad, always towards the item, until it
    // is on `label`; the number of presses, or -1 when `limit` was not enough.
    int padTo(std::string_view label, int limit = 80);

    ImDrawData* drawData() const;

private:
    ImGuiContext* context = nullptr;
    std::vector<Item> frameItems;
    std::string frameText;
};

} // namespace uitest
