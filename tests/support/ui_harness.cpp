/*
 * Runs ImGui frames for tests without a window or a renderer, and keeps what each frame drew: its
 * items through the item hooks, its text through ImGui's log. Input helpers queue events and then
 * run frames, so a lookup after them sees the outcome. Lookups read the last finished frame, so
 * one must have run before anything can be found or clicked. One recorder serves the whole process
 * and writes to whichever list is current, so only one recording can be under way at a time.
 */
#include "ui_harness.hpp"

#include "ui/item_hooks.hpp"
#include "ui/style.hpp"

#include <gtest/gtest.h>

namespace uitest {

namespace {
// The hooks are free functions; the frame under way records into this.
std::vector<Item>* recordingItems = nullptr;

// ImGui's item hooks, as the launcher's own listeners hear them.
class Recorder : public launcher::ItemListener {
public:
    void itemAdded(ImGuiContext& context, ImGuiID id, ImRect const& bb, ImGuiLastItemData const* data) override {
        // An item without an id could not be matched to its label or to the focus later.
        if (recordingItems == nullptr || id == 0) return;
        ImGuiWindow const* window = context.CurrentWindow;
        // ImGui's implicit "Debug##Default" window is no part of what a test draws.
        if (window != nullptr && window->IsFallbackWindow) return;
        Item item;
        item.id = id;
        if (window != nullptr) {
            // Empty while a window sets itself up in Begin.
            if (!window->IDStack.empty()) item.seed = window->IDStack.back();
            // Any overlap with the clip rectangle counts, so an item cut off at the edge is still
            // visible.
            item.visible = bb.Overlaps(window->ClipRect);
            item.window = window->Name;
        }
        item.rect = bb;
        item.whole = data != nullptr ? data->Rect : bb;
        item.itemFlags = data != nullptr ? data->ItemFlags : 0;
        recordingItems->push_back(std::move(item));
    }
    void itemInfo(ImGuiContext&, ImGuiID id, char const* label, int flags) override {
        if (recordingItems == nullptr) return;
        // The label arrives after the item was added, and one id may be added more than once in a
        // frame. Searching from the end labels the newest: with ids 7, 9, 7 recorded, a label for
        // 7 goes to the third.
        for (auto i = recordingItems->rbegin(); i != recordingItems->rend(); ++i) {
            if (i->id != id) continue;
            i->label = label;
            i->status = flags;
            return;
        }
    }
};

Recorder& recorder() {
    static Recorder theRecorder;
    // The static initialiser registers the listener once, however many harnesses are made; a
    // second registration would record every item twice.
    static bool const added = (launcher::addItemListener(&theRecorder), true);
    (void)added;
    return theRecorder;
}
} // namespace

Harness::Harness(std::function<void()> drawFunction, float width, float height, float uiScale)
    : draw(std::move(drawFunction)) {
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without an ini file, no window layout carries over from one test or run to the next.
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.DisplaySize = ImVec2(width, height);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    launcher::styleLauncher(uiScale);
    // Exact geometry: with anti-aliasing, filled shapes gain a fringe and
    // their coloured vertices move half a pixel inwards.
    ImGui::GetStyle().AntiAliasedFill = false;
    ImGui::GetStyle().AntiAliasedLines = false;
    ImFontConfig font;
    font.SizePixels = 17.0f * uiScale;
    io.Fonts->AddFontDefault(&font);
    recorder();
    // ImGui calls the item hooks only for a context with this flag set.
    context->TestEngineHookItems = true;
}

Harness::~Harness() { ImGui::DestroyContext(context); }

void Harness::frame(int n) {
    for (int i = 0; i < n; ++i) {
        ImGui::SetCurrentContext(context);
        if (before) before();
        ImGuiIO& io = ImGui::GetIO();
        // A fixed step keeps timed behaviour independent of the machine: 30 frames are always half
        // a second.
        io.DeltaTime = 1.0f / 60.0f;
        std::vector<Item> items;
        recordingItems = &items;
        ImGui::NewFrame();
        // Depth 0 keeps the log from opening tree nodes by itself, which would change what is
        // drawn.
        ImGui::LogToBuffer(0);
        draw();
        // Copied before LogFinish, which empties the buffer.
        frameText = context->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::Render();
        // The list is local to this pass, so the hooks must let go of it before it is moved away.
        recordingItems = nullptr;
        frameItems = std::move(items);
    }
}

bool Item::labelled(std::string_view text) const {
    // A label with a stable id ("Install game###install") is found by what it shows.
    if (!label.empty()) return label == text || std::string_view(label).substr(0, label.find("###")) == text;
    // An item that never reported a label is recognised by hashing the text with the id seed it
    // was drawn under, as ImGui does.
    return id == ImHashStr(text.data(), text.size(), seed);
}

// The first match in drawing order wins. The pointer lasts only until the next frame replaces the
// list.
Item const* Harness::find(std::string_view label) const {
    for (Item const& i : frameItems)
        if (i.labelled(label)) return &i;
    return nullptr;
}

std::vector<Item> Harness::findAll(std::string_view label) const {
    std::vector<Item> found;
    for (Item const& i : frameItems)
        if (i.labelled(label)) found.push_back(i);
    return found;
}

Item const& Harness::item(std::string_view label) const {
    Item const* found = find(label);
    if (found == nullptr) {
        ADD_FAILURE() << "no item labelled \"" << label << "\" in the last frame";
        // The failure does not stop the test, so the caller gets an empty item to go on with
        // instead of a null dereference.
        static Item const none;
        return none;
    }
    return *found;
}

bool Harness::shows(std::string_view text) const { return frameText.find(text) != std::string::npos; }

void Harness::moveMouse(ImVec2 position) {
    ImGui::SetCurrentContext(context);
    ImGui::GetIO().AddMousePosEvent(position.x, position.y);
    frame();
}

// Takes three frames: hover, press, release. Widgets need to see the mouse over them before the
// button goes down, and many act only on the release.
void Harness::clickAt(ImVec2 position, ImGuiMouseButton button) {
    moveMouse(position);
    ImGui::GetIO().AddMouseButtonEvent(button, true);
    frame();
    ImGui::GetIO().AddMouseButtonEvent(button, false);
    frame();
}

void Harness::click(std::string_view label, ImGuiMouseButton button) {
    Item const* found = find(label);
    if (found == nullptr) {
        ADD_FAILURE() << "cannot click \"" << label << "\": not drawn in the last frame";
        return;
    }
    if (!found->visible) {
        ADD_FAILURE() << "cannot click \"" << label << "\": scrolled out of its window";
        return;
    }
    clickAt(found->centre(), button);
}

void Harness::ctrlClick(std::string_view label) {
    ImGui::SetCurrentContext(context);
    // ImGui tracks the modifier apart from the physical key, so both are sent. They stay down
    // through all the frames of the click.
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, true);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_LeftCtrl, true);
    click(label);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_LeftCtrl, false);
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, false);
    frame();
}

void Harness::wheel(ImVec2 position, float lines) {
    // The wheel scrolls the window under the mouse, so the mouse has to get there first.
    moveMouse(position);
    ImGui::GetIO().AddMouseWheelEvent(0.0f, lines);
    frame(2);
}

void Harness::choose(std::string_view combo, std::string_view entry) {
    click(combo);
    // A popup is measured in the frame it opens and placed in the next one.
    frame();
    // The entry is looked up in the whole frame, not just the popup: an item with the same label
    // drawn earlier would be clicked instead.
    click(entry);
}

void Harness::press(ImGuiKey key, bool ctrl) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(key, true);
    frame();
    io.AddKeyEvent(key, false);
    if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, false);
    frame();
}

void Harness::type(std::string_view text) {
    ImGui::SetCurrentContext(context);
    for (char c : text) {
        // Each byte goes in as one character, so the text has to be ASCII.
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
        frame();
    }
}

void Harness::pad(ImGuiKey key) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    // ImGui ignores gamepad keys unless both flags are set. They stay set for the rest of this
    // harness's life.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    press(key);
}

// Null when nothing has the focus, and also when the focused item was not drawn in the last frame.
Item const* Harness::padFocus() const {
    ImGuiID const focused = context->NavId;
    if (focused == 0) return nullptr;
    for (Item const& i : frameItems)
        if (i.id == focused) return &i;
    return nullptr;
}

// The list must outlive the recording. Running a Harness frame before endRecording() would take
// the hooks over and leave them recording nothing.
void beginRecording(std::vector<Item>& items) {
    // A test that drives the real frame makes no Harness, which would
    // otherwise be what starts listening to the hooks.
    recorder();
    items.clear();
    recordingItems = &items;
}

void endRecording() { recordingItems = nullptr; }

// Vertical distance is settled before horizontal. From an item spanning x 10 to 60 and y 100 to
// 120, a target centred at (200, 110) is neither above nor below, so the step is right. With no
// focus or no target drawn yet, down is the step that may bring one.
ImGuiKey padStepToward(Item const* at, Item const* target) {
    if (target == nullptr || at == nullptr) return ImGuiKey_GamepadDpadDown;
    ImVec2 const t = target->centre();
    if (t.y > at->rect.Max.y) return ImGuiKey_GamepadDpadDown;
    if (t.y < at->rect.Min.y) return ImGuiKey_GamepadDpadUp;
    return t.x > at->rect.Max.x ? ImGuiKey_GamepadDpadRight : ImGuiKey_GamepadDpadLeft;
}

int Harness::padTo(std::string_view label, int limit) {
    // Checks once more than it presses, so the last press still counts; a limit of 0 only looks.
    // Both items are looked up afresh each time because every press replaces the frame's list.
    for (int presses = 0; presses <= limit; ++presses) {
        Item const* target = find(label);
        Item const* at = padFocus();
        if (target != nullptr && at != nullptr && at->id == target->id) return presses;
        if (presses == limit) break;
        pad(padStepToward(at, target));
    }
    return -1;
}

// Valid only until the next frame starts.
ImDrawData* Harness::drawData() const {
    ImGui::SetCurrentContext(context);
    return ImGui::GetDrawData();
}

} // namespace uitest
