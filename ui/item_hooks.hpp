#pragma once
// ImGui tells whoever listens about every item it draws (its id, rectangle,
// label and checked or open state) when its item hooks are on. Two parties
// listen: the description of the focused control that speech reads, and the
// user-interface tests that find controls by their labels. The hooks cost
// one test of a flag per item while no one listens, so they stay compiled in.
#include <imgui.h>

struct ImRect;
struct ImGuiLastItemData;

namespace launcher {

class ItemListener {
public:
    virtual ~ItemListener() = default;
    virtual void itemAdded(ImGuiContext& context, ImGuiID id, ImRect const& rect, ImGuiLastItemData const* data) = 0;
    virtual void itemInfo(ImGuiContext& context, ImGuiID id, char const* label, int statusFlags) = 0;
};

// Listeners are called in the order they were added; the hooks of a context
// run only while at least one listens (ImGuiContext::TestEngineHookItems).
void addItemListener(ItemListener* listener);
void removeItemListener(ItemListener* listener);

} // namespace launcher
