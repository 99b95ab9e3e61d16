#include "gamepad.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace launcher {

namespace {

// Left, right, up, down: ImGui's order for each group of gamepad keys.
constexpr std::array<ImGuiKey, 4> dpadKeys{ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadDpadRight, ImGuiKey_GamepadDpadUp,
                                           ImGuiKey_GamepadDpadDown};
constexpr std::array<ImGuiKey, 4> leftStickKeys{ImGuiKey_GamepadLStickLeft, ImGuiKey_GamepadLStickRight,
                                                ImGuiKey_GamepadLStickUp, ImGuiKey_GamepadLStickDown};
constexpr std::array<ImGuiKey, 4> rightStickKeys{ImGuiKey_GamepadRStickLeft, ImGuiKey_GamepadRStickRight,
                                                 ImGuiKey_GamepadRStickUp, ImGuiKey_GamepadRStickDown};

int indexIn(std::array<ImGuiKey, 4> const& keys, ImGuiKey key) {
    auto const at = std::find(keys.begin(), keys.end(), key);
    return at == keys.end() ? -1 : static_cast<int>(at - keys.begin());
}

// A stick counts as a direction once pushed past half way, and stops
// counting only below a third, so a thumb resting near the edge does not
// stutter the focus.
constexpr float stickEngage = 0.5f;
constexpr float stickRelease = 0.33f;

struct Steering {
    std::array<bool, 4> dpad{};
    std::array<float, 4> stick{};
    int held = -1; // the direction being stepped, or -1
    bool heldByStick = false;
    double nextStep = 0;
    // Events this code queued itself; a trickled one can still be queued at
    // the next frame and must not be read back as the player's.
    std::vector<ImU32> own;
};

constexpr ImGuiID steeringOwner = 0x7061645fu; // any id of our own

int heldDirection(Steering const& s) {
    for (int d = 0; d < 4; ++d)
        if (s.dpad[static_cast<std::size_t>(d)]) return d;
    // The stick's stronger axis; hysteresis only for the direction held.
    int best = -1;
    float strongest = 0.0f;
    for (int d = 0; d < 4; ++d) {
        float const value = s.stick[static_cast<std::size_t>(d)];
        float const needed = (s.heldByStick && d == s.held) ? stickRelease : stickEngage;
        if (value >= needed && value > strongest) {
            best = d;
            strongest = value;
        }
    }
    return best;
}

void queueOwn(Steering& s, ImGuiIO& io, ImGuiKey key, bool down, float value) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    int const before = g.InputEventsQueue.Size;
    io.AddKeyAnalogEvent(key, down, value);
    if (g.InputEventsQueue.Size > before) s.own.push_back(g.InputEventsQueue.back().EventId);
}

// One step: down, then up, which ImGui's trickling queue spreads over two
// frames, so the key is seen pressed once and never held long enough for
// ImGui's own repeat.
void step(Steering& s, ImGuiIO& io, int direction) {
    ImGuiKey const key = dpadKeys[static_cast<std::size_t>(direction)];
    queueOwn(s, io, key, true, 1.0f);
    queueOwn(s, io, key, false, 0.0f);
}

// The player's value of a key this frame. The SDL backend offers every
// pad key's state each frame, and ImGui drops the offer when it equals the
// latest value queued or held for that key; so a key with no event of the
// player's this frame still has that latest value.
struct RawKey {
    bool seen = false;
    bool down = false;
    float value = 0.0f;
};

RawKey latestValue(ImGuiContext& g, ImGuiKey key) {
    for (int i = g.InputEventsQueue.Size - 1; i >= 0; --i) {
        ImGuiInputEvent const& e = g.InputEventsQueue[i];
        if (e.Type == ImGuiInputEventType_Key && e.Key.Key == key) return {false, e.Key.Down, e.Key.AnalogValue};
    }
    ImGuiKeyData const* data = ImGui::GetKeyData(&g, key);
    return {false, data->Down, data->AnalogValue};
}

void steer(ImGuiContext* context, ImGuiContextHook* hook) {
    Steering& s = *static_cast<Steering*>(hook->UserData);
    ImGuiContext& g = *context;
    ImGuiIO& io = g.IO;
    // The time of the frame about to begin.
    double const now = g.Time + static_cast<double>(io.DeltaTime);

    ImVector<ImGuiInputEvent>& queue = g.InputEventsQueue;
    s.own.erase(std::remove_if(s.own.begin(), s.own.end(),
                               [&](ImU32 id) {
                                   return std::none_of(queue.begin(), queue.end(),
                                                       [id](ImGuiInputEvent const& e) { return e.EventId == id; });
                               }),
                s.own.end());
    // The player's events for the d-pad and both sticks leave the queue;
    // what ImGui sees of those keys is only what is queued below.
    std::array<RawKey, 12> raw{};
    auto const slot = [](ImGuiKey key) {
        for (int group = 0; group < 3; ++group) {
            auto const& keys = group == 0 ? dpadKeys : group == 1 ? leftStickKeys : rightStickKeys;
            if (int const d = indexIn(keys, key); d >= 0) return group * 4 + d;
        }
        return -1;
    };
    for (int i = 0; i < queue.Size;) {
        ImGuiInputEvent const& e = queue[i];
        int const at = e.Type == ImGuiInputEventType_Key ? slot(e.Key.Key) : -1;
        if (at < 0 || std::find(s.own.begin(), s.own.end(), e.EventId) != s.own.end()) {
            ++i;
            continue;
        }
        raw[static_cast<std::size_t>(at)] = {true, e.Key.Down, e.Key.AnalogValue};
        queue.erase(queue.Data + i);
    }
    for (std::size_t d = 0; d < 4; ++d) {
        for (std::size_t group = 0; group < 3; ++group) {
            auto const& keys = group == 0 ? dpadKeys : group == 1 ? leftStickKeys : rightStickKeys;
            RawKey& key = raw[group * 4 + d];
            if (!key.seen) key = latestValue(g, keys[d]);
        }
        s.dpad[d] = raw[d].down;
        s.stick[d] = raw[4 + d].down ? raw[4 + d].value : 0.0f;
    }
    // ImGui scrolls the focused window with its left stick keys: they carry
    // the right stick.
    for (std::size_t d = 0; d < 4; ++d) queueOwn(s, io, leftStickKeys[d], raw[8 + d].down, raw[8 + d].value);

    int const direction = heldDirection(s);
    if (direction != s.held) {
        s.held = direction;
        s.heldByStick = direction >= 0 && !s.dpad[static_cast<std::size_t>(direction)];
        if (direction >= 0) {
            step(s, io, direction);
            s.nextStep = now + padRepeatDelay;
        }
    } else if (direction >= 0 && now >= s.nextStep) {
        step(s, io, direction);
        // A late frame does not bunch the steps that follow it.
        s.nextStep = std::max(s.nextStep + 1.0 / padRepeatRate, now + 0.5 / padRepeatRate);
    }
}

Steering* steering() {
    ImGuiContext* const context = ImGui::GetCurrentContext();
    if (context == nullptr) return nullptr;
    for (ImGuiContextHook const& hook : context->Hooks)
        if (hook.Owner == steeringOwner && hook.Type == ImGuiContextHookType_NewFramePre)
            return static_cast<Steering*>(hook.UserData);
    return nullptr;
}

// Frame counts at which the focused item was marked, so a mark is read only
// in the frame that made it.
int adjustableFrame = -1;
int navigationFrame = -1;
int textFieldFrame = -1;

} // namespace

void usePadLayout(PadLayout const& pad) {
    if (ImGui::GetCurrentContext() != nullptr) ImGui::GetIO().ConfigNavSwapGamepadButtons = pad.confirmOnEast;
}

bool followPadInHand(SDL_Event const& event, PadLayout& pad) {
    SDL_JoystickID which = 0;
    if (event.type == SDL_EVENT_GAMEPAD_ADDED)
        which = event.gdevice.which;
    else if (event.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN)
        which = event.gbutton.which;
    else
        return false;
    PadLayout const layout = padLayout(SDL_GetGamepadTypeForID(which));
    if (layout != pad) {
        pad = layout;
        usePadLayout(pad);
    }
    return true;
}

bool padBackToNavigation(bool popupBefore) {
    ImGuiContext const& g = *ImGui::GetCurrentContext();
    return !popupBefore && g.NavId == 0 && g.ActiveId == 0 &&
           !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId) &&
           ImGui::IsKeyPressed(static_cast<ImGuiKey>(padBackKey()), false);
}

int padConfirmKey() {
    return ImGui::GetIO().ConfigNavSwapGamepadButtons ? ImGuiKey_GamepadFaceRight : ImGuiKey_GamepadFaceDown;
}

int padBackKey() {
    return ImGui::GetIO().ConfigNavSwapGamepadButtons ? ImGuiKey_GamepadFaceDown : ImGuiKey_GamepadFaceRight;
}

void steerPadNavigation() {
    ImGuiContext* const context = ImGui::GetCurrentContext();
    if (context == nullptr || steering() != nullptr) return;
    auto* const state = new Steering();
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_NewFramePre;
    hook.Owner = steeringOwner;
    hook.Callback = steer;
    hook.UserData = state;
    ImGui::AddContextHook(context, &hook);
    ImGuiContextHook end;
    end.Type = ImGuiContextHookType_Shutdown;
    end.Owner = steeringOwner;
    end.Callback = [](ImGuiContext*, ImGuiContextHook* self) { delete static_cast<Steering*>(self->UserData); };
    end.UserData = state;
    ImGui::AddContextHook(context, &end);
}

bool padUsedLast(bool previous) {
    bool pad = previous;
    for (ImGuiInputEvent const& event : ImGui::GetCurrentContext()->InputEventsTrail) {
        switch (event.Type) {
        case ImGuiInputEventType_MousePos:
        case ImGuiInputEventType_MouseWheel:
        case ImGuiInputEventType_MouseButton:
        case ImGuiInputEventType_Text:
            pad = false;
            break;
        case ImGuiInputEventType_Key:
            // Modifier state arrives with every key and mouse event; alone it
            // says nothing about the hand on the keyboard.
            if (event.Source == ImGuiInputSource_Gamepad) {
                pad = pad || event.Key.Down;
            } else if (event.Key.Key < ImGuiKey_ReservedForModCtrl || event.Key.Key > ImGuiKey_ReservedForModSuper) {
                pad = false;
            }
            break;
        default:
            break;
        }
    }
    return pad;
}

void focusFirstControl() {
    ImGuiWindow* const window = ImGui::GetCurrentWindow();
    ImGui::FocusWindow(window);
    ImGui::NavInitWindow(window, true);
    ImGui::SetNavCursorVisible(true);
    ImGui::GetCurrentContext()->NavHighlightItemUnderNav = true;
}

bool padStepsIntoPage() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (navigationFrame != ImGui::GetFrameCount() || !g.NavMoveSubmitted || g.NavMoveDir != ImGuiDir_Right)
        return false;
    ImGui::NavMoveRequestCancel();
    return true;
}

bool padTakeY() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (textFieldFrame >= ImGui::GetFrameCount() - 1 || !padPressed(ImGuiKey_GamepadFaceUp)) return false;
    // ImGui has already read Y as "activate, preferring input": the focused
    // button would be pressed along with the save.
    if (g.NavActivateFlags & ImGuiActivateFlags_PreferInput) {
        g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = 0;
        g.NavActivateFlags = ImGuiActivateFlags_None;
    }
    return true;
}

bool nothingFocused() { return ImGui::GetFocusID() == 0; }

bool padPressed(int key) {
    if (ImGui::IsAnyItemActive()) return false;
    return ImGui::IsKeyPressed(static_cast<ImGuiKey>(key), false);
}

bool padRepeatHeld() {
    if (Steering const* s = steering(); s != nullptr && s->held >= 0) return true;
    // Before steering is set up, and for scrolling with the right stick.
    for (ImGuiKey key : {ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadDpadRight, ImGuiKey_GamepadDpadUp,
                         ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadLStickLeft, ImGuiKey_GamepadLStickRight,
                         ImGuiKey_GamepadLStickUp, ImGuiKey_GamepadLStickDown})
        if (ImGui::IsKeyDown(key)) return true;
    return ImGui::IsKeyDown(static_cast<ImGuiKey>(padConfirmKey()));
}

void padLeavesTextField() {
    ImGuiID const active = ImGui::GetActiveID();
    if (active == 0 || ImGui::GetInputTextState(active) == nullptr) return;
    if (ImGui::IsKeyPressed(static_cast<ImGuiKey>(padBackKey()), false)) ImGui::ClearActiveID();
}

void padTypesIntoLastItem() { padTypesInto(ImGui::GetItemID()); }

void padTypesInto(unsigned int id) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (id != 0 && g.NavId == id) textFieldFrame = ImGui::GetFrameCount();
    if (id == 0 || g.NavId != id || g.ActiveId == id ||
        !ImGui::IsKeyPressed(static_cast<ImGuiKey>(padConfirmKey()), false))
        return;
    // What a click on the field, or Tab into it, asks for: typing, not the
    // plain activation A gives.
    g.NavNextActivateId = id;
    g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput | ImGuiActivateFlags_TryToPreserveState;
}

float padHintsHeight() { return ImGui::GetTextLineHeightWithSpacing(); }

void padMarkAdjustable() {
    if (ImGui::GetItemID() != 0 && ImGui::GetItemID() == ImGui::GetFocusID()) adjustableFrame = ImGui::GetFrameCount();
}

void padMarkNavigation() {
    if (ImGui::GetItemID() != 0 && ImGui::GetItemID() == ImGui::GetFocusID()) navigationFrame = ImGui::GetFrameCount();
}

void padReadableLastItem(char const* id) {
    ImRect const text(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGuiID const itemId = ImGui::GetID(id);
    // Inside a disabled block it still takes the focus: reading is all it offers.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiItemFlags const flags = g.CurrentItemFlags;
    g.CurrentItemFlags &= ~ImGuiItemFlags_Disabled;
    if (ImGui::ItemAdd(text, itemId)) ImGui::RenderNavCursor(text, itemId);
    g.CurrentItemFlags = flags;
}

void padFocusLastEntry() {
    // Through ImGui's own move to the item, which also settles where the
    // next d-pad move starts; it activates the entry, which selects what is
    // selected already.
    ImGui::SetKeyboardFocusHere(-1);
    ImGui::SetNavCursorVisible(true);
}

void padFocusLastItem() {
    if (ImGui::GetItemID() == 0) return;
    ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
    ImGui::SetNavCursorVisible(true);
    ImGui::GetCurrentContext()->NavHighlightItemUnderNav = true;
    ImGui::ScrollToItem();
}

void drawPadHints(PadLayout const& pad, bool playEnabled, bool saveEnabled) {
    ImGuiContext const& g = *ImGui::GetCurrentContext();
    PadMoment moment;
    moment.typing = g.ActiveId != 0 && ImGui::GetInputTextState(g.ActiveId) != nullptr;
    moment.popup = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
    moment.adjustable = adjustableFrame == ImGui::GetFrameCount();
    moment.inNavigation = navigationFrame == ImGui::GetFrameCount();
    moment.playEnabled = playEnabled;
    moment.saveEnabled = saveEnabled && textFieldFrame != ImGui::GetFrameCount();
    std::string const hints = padHintsText(pad, moment);
    ImGui::TextDisabled("%s", hints.c_str());
}

} // namespace launcher
