#include "gamepad.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <initializer_list>

namespace launcher {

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

bool nothingFocused() { return ImGui::GetFocusID() == 0; }

bool padPressed(int key) {
    if (ImGui::IsAnyItemActive()) return false;
    return ImGui::IsKeyPressed(static_cast<ImGuiKey>(key), false);
}

bool padRepeatHeld() {
    for (ImGuiKey key : {ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadDpadRight, ImGuiKey_GamepadDpadUp,
                         ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadLStickLeft, ImGuiKey_GamepadLStickRight,
                         ImGuiKey_GamepadLStickUp, ImGuiKey_GamepadLStickDown, ImGuiKey_GamepadFaceDown})
        if (ImGui::IsKeyDown(key)) return true;
    return false;
}

void padLeavesTextField() {
    ImGuiID const active = ImGui::GetActiveID();
    if (active == 0 || ImGui::GetInputTextState(active) == nullptr) return;
    if (ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false)) ImGui::ClearActiveID();
}

void padTypesIntoLastItem() { padTypesInto(ImGui::GetItemID()); }

void padTypesInto(unsigned int id) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (id == 0 || g.NavId != id || g.ActiveId == id || !ImGui::IsKeyPressed(ImGuiKey_GamepadFaceDown, false)) return;
    // What a click on the field, or Tab into it, asks for: typing, not the
    // plain activation A gives.
    g.NavNextActivateId = id;
    g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput | ImGuiActivateFlags_TryToPreserveState;
}

float padHintsHeight() { return ImGui::GetTextLineHeightWithSpacing(); }

void drawPadHints() { ImGui::TextDisabled("%s", padHints); }

} // namespace launcher
