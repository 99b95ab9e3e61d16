// Built into the ImGui library itself, which calls these hooks by name.
#include "item_hooks.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <vector>

namespace launcher {

namespace {
// Only the main thread draws, so the list needs no lock.
std::vector<ItemListener*>& listeners() {
    static std::vector<ItemListener*> all;
    return all;
}
} // namespace

void addItemListener(ItemListener* listener) { listeners().push_back(listener); }

void removeItemListener(ItemListener* listener) { std::erase(listeners(), listener); }

} // namespace launcher

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* context, ImGuiID id, ImRect const& bb, ImGuiLastItemData const* data) {
    for (launcher::ItemListener* listener : launcher::listeners()) listener->itemAdded(*context, id, bb, data);
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* context, ImGuiID id, char const* label, ImGuiItemStatusFlags flags) {
    if (label == nullptr) return;
    for (launcher::ItemListener* listener : launcher::listeners()) listener->itemInfo(*context, id, label, flags);
}

void ImGuiTestEngineHook_Log(ImGuiContext*, char const*, ...) {}

char const* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
