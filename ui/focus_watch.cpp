#include "focus_watch.hpp"

#include "translate.hpp"

#include <imgui_internal.h>

#include <string>

namespace launcher {

namespace {
// The watch that listens, for the describe calls of the widgets.
FocusWatch* watching = nullptr;

// Runs of white space, the log's line ends among them, as one space.
std::string oneLine(char const* text) {
    std::string line;
    for (char const* c = text; *c != 0; ++c) {
        bool const space = *c == ' ' || *c == '\n' || *c == '\r' || *c == '\t';
        if (space) {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += *c;
        }
    }
    // The log marks buttons "[ Save ]" and fields "{text}"; a voice would read the marks.
    auto const replaceAll = [&line](std::string const& from, std::string const& to) {
        for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
            line.replace(at, from.size(), to);
    };
    replaceAll("[ ", "");
    replaceAll(" ]", ",");
    replaceAll("{", "");
    replaceAll("}", "");
    while (!line.empty() && (line.back() == ' ' || line.back() == ',')) line.pop_back();
    return line;
}
} // namespace

FocusWatch::~FocusWatch() { listen(false); }

void FocusWatch::listen(bool wanted) {
    if (wanted == on) return;
    on = wanted;
    if (on) {
        addItemListener(this);
        watching = this;
    } else {
        removeItemListener(this);
        if (watching == this) watching = nullptr;
        described = {};
        dialogAnnounced.clear();
        dialogWords.clear();
    }
    if (ImGui::GetCurrentContext() != nullptr) GImGui->TestEngineHookItems = on;
}

void FocusWatch::beginFrame() {
    if (!on) return;
    ImGuiContext& g = *GImGui;
    // Another watcher (the tests' harness) may switch the hooks on too.
    g.TestEngineHookItems = true;
    described = {};
    dialogWords.clear();
    placeWords.clear();
    dialogStart = -1;
    dialogName.clear();
    // ImGui's log collects the text the frame draws; a dialog's words are
    // taken from it. Where something else logs already, share its buffer.
    ownLog = !g.LogEnabled;
    if (ownLog) ImGui::LogToBuffer();
}

void FocusWatch::endFrame() {
    if (!on) return;
    ImGuiContext& g = *GImGui;
    if (dialogStart >= 0 && dialogStart <= g.LogBuffer.size()) {
        if (dialogName != dialogAnnounced) dialogWords = oneLine(g.LogBuffer.c_str() + dialogStart);
    }
    dialogAnnounced = dialogName;
    if (ownLog) ImGui::LogFinish();
    ownLog = false;
}

void FocusWatch::itemAdded(ImGuiContext& g, ImGuiID id, ImRect const&, ImGuiLastItemData const* data) {
    if (id == 0 || id != g.NavId || data == nullptr) return;
    described = {};
    described.id = id;
    described.kind = WidgetKind::button;
    // Entries of an open list, or of any window that pops up over the page.
    ImGuiWindow const* const window = g.CurrentWindow;
    if (window != nullptr && (window->Flags & ImGuiWindowFlags_ChildMenu) == 0 &&
        (window->Flags & ImGuiWindowFlags_Popup) != 0 && (window->Flags & ImGuiWindowFlags_Modal) == 0)
        described.kind = WidgetKind::option;
    described.disabled = (data->ItemFlags & ImGuiItemFlags_Disabled) != 0;
    // The keyboard reaches a part of the window (the page list, the page)
    // as one item before it steps inside; its name is the child's own.
    for (ImGuiWindow const* const child : g.Windows) {
        if ((child->Flags & ImGuiWindowFlags_ChildWindow) == 0 || child->ChildId != id) continue;
        std::string name = child->Name;
        name = name.substr(name.rfind('/') + 1);
        described.kind = WidgetKind::area;
        described.label = name.substr(0, name.rfind('_'));
        break;
    }
}

void FocusWatch::itemInfo(ImGuiContext& g, ImGuiID id, char const* label, int flags) {
    if (id != 0 && id == described.id) {
        described.label = shownLabel(label);
        if ((flags & ImGuiItemStatusFlags_Checkable) != 0) {
            described.kind = WidgetKind::checkbox;
            described.checked = (flags & ImGuiItemStatusFlags_Checked) != 0;
        } else if ((flags & ImGuiItemStatusFlags_Openable) != 0) {
            described.kind = WidgetKind::section;
            described.checked = (flags & ImGuiItemStatusFlags_Opened) != 0;
        } else if ((flags & ImGuiItemStatusFlags_Inputable) != 0) {
            described.kind = WidgetKind::textField;
        }
        return;
    }
    // A window begins: the hooks name it before its title is drawn, so the
    // log from here holds a dialog's title and all it says.
    ImGuiWindow const* const window = ImGui::FindWindowByID(id);
    if (window != nullptr && (window->Flags & ImGuiWindowFlags_Modal) != 0 && g.LogEnabled) {
        dialogStart = g.LogBuffer.size();
        dialogName = window->Name;
    }
}

void FocusWatch::describeLast(WidgetKind kind, std::string const& value, char const* label, bool checked) {
    ImGuiContext const& g = *GImGui;
    if (g.LastItemData.ID == 0 || g.LastItemData.ID != g.NavId) return;
    if (described.id != g.LastItemData.ID) {
        // The focus came to it while it was drawn (a click): its hooks had
        // passed, and without a label there is nothing worth saying.
        if (label == nullptr) return;
        // Drawn without a hook of its own (a drop-down list).
        described = {};
        described.id = g.LastItemData.ID;
        described.disabled = (g.LastItemData.ItemFlags & ImGuiItemFlags_Disabled) != 0;
    }
    described.kind = kind;
    described.value = value;
    described.checked = checked;
    if (label != nullptr) described.label = shownLabel(label);
}

void describeLastItem(WidgetKind kind, std::string const& value, char const* label, bool checked) {
    if (watching != nullptr) watching->describeLast(kind, value, label, checked);
}

void describePlace(std::string const& folder, std::size_t entries) {
    if (watching == nullptr) return;
    watching->setPlace(
        fillIn(translatePlural("%1$s, %2$s entry", "%1$s, %2$s entries", entries), {folder, std::to_string(entries)}));
}

void describeCombo(char const* label, char const* items, int index) {
    if (watching == nullptr) return;
    char const* item = items;
    for (int i = 0; i < index && *item != 0; ++i) item += std::char_traits<char>::length(item) + 1;
    watching->describeLast(WidgetKind::list, item, label, false);
}

} // namespace launcher
