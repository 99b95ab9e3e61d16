#pragma once
// The description of the focused control, taken from ImGui's item hooks as
// the controls are drawn, and the words of a dialog as it opens. Listens only
// while speech wants it; with it off, every control costs ImGui one test of
// a flag.
#include "item_hooks.hpp"
#include "widget_description.hpp"

#include <string>

namespace launcher {

class FocusWatch : public ItemListener {
public:
    ~FocusWatch() override;
    void listen(bool on);
    bool listening() const { return on; }

    // Around the frame's widgets: after ImGui::NewFrame and before ImGui::Render.
    void beginFrame();
    void endFrame();

    // The control that had the keyboard or pad focus in the last frame;
    // kind none when nothing had it.
    WidgetDescription const& focused() const { return described; }
    // A dialog that opened in the last frame: its title and what it says,
    // buttons included; empty otherwise.
    std::string const& dialogOpened() const { return dialogWords; }
    // Where a list being browsed stands ("/media/disc, 12 entries"), set
    // every frame it is drawn; empty when none.
    std::string const& place() const { return placeWords; }
    void setPlace(std::string words) { placeWords = std::move(words); }

    void itemAdded(ImGuiContext& context, ImGuiID id, ImRect const& rect, ImGuiLastItemData const* data) override;
    void itemInfo(ImGuiContext& context, ImGuiID id, char const* label, int statusFlags) override;

    // What the hooks cannot tell, said by the code that drew the last item:
    // its kind, the value it shows, its label where ImGui had none to give
    // (a drop-down list) and its ticked, open or current state.
    void describeLast(WidgetKind kind, std::string const& value, char const* label, bool checked);

private:
    bool on = false;
    bool ownLog = false;
    WidgetDescription described;
    int dialogStart = -1;
    std::string dialogName;
    std::string dialogAnnounced;
    std::string dialogWords;
    std::string placeWords;
};

// For the item just drawn, if it has the focus and a watch listens.
void describeLastItem(WidgetKind kind, std::string const& value = {}, char const* label = nullptr,
                      bool checked = false);
// The folder a browser shows and how many entries it lists.
void describePlace(std::string const& folder, std::size_t entries);
// A list drawn with ImGui::Combo: `items` zero-separated, `index` the choice.
void describeCombo(char const* label, char const* items, int index);

} // namespace launcher
