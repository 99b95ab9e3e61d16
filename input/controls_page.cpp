#include "controls_page.hpp"

#include "bindings.hpp"
#include "key_assignment.hpp"
#include "key_names.hpp"
#include "keyboard.hpp"
#include "settings/settings.hpp"
#include "ui/combo_width.hpp"
#include "ui/explanatory_text.hpp"
#include "ui/focus_watch.hpp"
#include "ui/gamepad.hpp"
#include "ui/slider.hpp"

#include "ui/translate.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace launcher {

namespace {

constexpr std::size_t buttonActions = 16; // the PlayStation controls; strafing is not a mouse choice

// A widget's label hides everything after "##", and SDL calls some keys "#"
// and "Keypad #"; so the caption is drawn over a button whose label is only
// its identity. A third of the smallest window is narrow for the longer key
// names ("Ziffernblock Enter"): a caption that does not fit takes two lines
// instead of losing its end.
bool keyButton(char const* identity, char const* caption) {
    ImGuiStyle const& style = ImGui::GetStyle();
    float const inner = ImGui::GetContentRegionAvail().x - style.FramePadding.x * 2.0f;
    bool const oneLine = ImGui::CalcTextSize(caption).x <= inner;
    float const height = oneLine ? ImGui::GetFrameHeight()
                                 : ImGui::CalcTextSize(caption, nullptr, false, inner).y + style.FramePadding.y * 2.0f;
    bool const clicked = ImGui::Button(identity, ImVec2(-FLT_MIN, height));
    if (ImGui::IsItemVisible()) {
        ImRect const frame(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImVec2 const padding = style.FramePadding;
        if (oneLine) {
            ImGui::RenderTextClipped(ImVec2(frame.Min.x + padding.x, frame.Min.y + padding.y),
                                     ImVec2(frame.Max.x - padding.x, frame.Max.y - padding.y), caption,
                                     caption + std::strlen(caption), nullptr, style.ButtonTextAlign, &frame);
        } else {
            ImVec2 const size = ImGui::CalcTextSize(caption, nullptr, false, inner);
            ImVec2 const at(frame.Min.x + std::max(padding.x, (frame.GetWidth() - size.x) * 0.5f),
                            frame.Min.y + padding.y);
            ImVec4 const clip(frame.Min.x, frame.Min.y, frame.Max.x, frame.Max.y);
            ImGui::GetWindowDrawList()->AddText(nullptr, 0.0f, at, ImGui::GetColorU32(ImGuiCol_Text), caption,
                                                caption + std::strlen(caption), inner, &clip);
        }
    }
    return clicked;
}

void drawKeyTable(Keyboard& keyboard, KeyCapture& capture, bool pad, bool& dirty) {
    if (!ImGui::BeginTable("Keyboard", 3, ImGuiTableFlags_SizingStretchSame | ImGuiTableFlags_RowBg)) return;
    ImGui::TableSetupColumn(_("Action"));
    ImGui::TableSetupColumn(_("Key"));
    ImGui::TableSetupColumn(_("Second key"));
    // Sorting is off, so a header does nothing the pad's focus could use.
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
    ImGui::TableHeadersRow();
    ImGui::PopItemFlag();
    for (std::size_t action = 0; action < keyboard.keys.size(); ++action) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // Wrapped: three equal columns leave the longest labels too little
        // room in the smallest window.
        ImGui::AlignTextToFramePadding();
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(_(actionLabel(action)));
        ImGui::PopTextWrapPos();
        for (int column = 0; column < 2; ++column) {
            ImGui::TableNextColumn();
            KeyPair const& pair = keyboard.keys[action];
            std::string const key = keyLabel(column == 0 ? pair.primary : pair.secondary);
            char const* caption = capture.waiting(action, column) ? (pad ? _("Keyboard key...") : _("Press a key..."))
                                  : key.empty()                   ? "-"
                                                                  : key.c_str();
            std::string const identity = std::string("##") + actionKey(action) + "." + std::to_string(column);
            ImGui::PushID(static_cast<int>(action) * 2 + column);
            if (keyButton(identity.c_str(), caption)) capture.click(action, column);
            describeLastItem(WidgetKind::button, {},
                             fillIn(column == 0 ? _("%1$s, key %2$s") : _("%1$s, second key %2$s"),
                                    {_(actionLabel(action)), key.empty() ? _("None") : caption})
                                 .c_str());
            if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) capture.rightClick(keyboard, action, column, dirty);
            ImGui::PopID();
        }
    }
    ImGui::EndTable();
}

void drawMouseCombo(int button, Keyboard& keyboard, float width, bool& dirty) {
    std::string& value = keyboard.mouse[static_cast<std::size_t>(button)];
    char const* preview = value.empty() ? _("None") : value.c_str();
    for (std::size_t action = 0; action < buttonActions; ++action)
        if (value == actionKey(action)) preview = _(actionLabel(action));

    // As wide as the longest action in the player's language ("Inventar /
    // zurück (Kreis)"), with the label above where both do not fit a line:
    // a narrower frame would cut the choice once picked.
    std::string choices = std::string(_("None")) + '\0';
    for (std::size_t action = 0; action < buttonActions; ++action)
        choices.append(_(actionLabel(action))).push_back('\0');
    float const wanted = comboWidth(choices.c_str(), width);
    ImGui::PushID(button);
    std::string const label = placeLabel(_(duskmere_mouse_rows[button][1]), wanted, wanted);
    if (ImGui::BeginCombo(label.c_str(), preview)) {
        if (ImGui::Selectable(_("None"), value.empty())) {
            value.clear();
            dirty = true;
        }
        if (value.empty()) ImGui::SetItemDefaultFocus();
        for (std::size_t action = 0; action < buttonActions; ++action) {
            bool const selected = value == actionKey(action);
            if (ImGui::Selectable(_(actionLabel(action)), selected)) {
                value = actionKey(action);
                dirty = true;
            }
            if (selected) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    describeLastItem(WidgetKind::list, preview, label.c_str());
    ImGui::PopID();
}

// The slider edits a float; the record keeps a double, so only a real move
// writes back, and an untouched value keeps every digit it was read with.
void drawTuningSlider(char const* label, double& value, Range<double> const& range, float width, bool& dirty) {
    float copy = static_cast<float>(value);
    std::string const shown = placeLabel(label, width, width / 2);
    if (sliderFloat(shown.c_str(), &copy, static_cast<float>(range.min), static_cast<float>(range.max), "%.2fx",
                    ImGuiSliderFlags_Logarithmic | ImGuiSliderFlags_AlwaysClamp)) {
        value = copy;
        dirty = true;
    }
}

void drawDeadzoneSlider(double& deadzone, float width, bool& dirty) {
    float percent = static_cast<float>(deadzone * 100.0);
    std::string const label = placeLabel(_("Stick deadzone"), width, width / 2);
    if (sliderFloat(label.c_str(), &percent, static_cast<float>(stickDeadzoneRange.min * 100.0),
                    static_cast<float>(stickDeadzoneRange.max * 100.0), "%.0f%%", ImGuiSliderFlags_AlwaysClamp)) {
        // Divided as a double: 15% is stored as 0.15, not as the float nearest to it.
        deadzone = static_cast<double>(percent) / 100.0;
        dirty = true;
    }
}

// A combo shows its choice on one line, clipped: where the longest choice in
// the player's language ("Rechten Stick drücken", "Pressionar analógico
// esquerdo") does not fit half the page beside the arrow, the bindings take
// one column each, so no choice loses the words that tell left from right.
// Measured over every choice, not only those set, so the layout does not
// jump when one is picked.
int bindingColumns(PadLayout const& pad) {
    float widest = ImGui::CalcTextSize(_("Unbound")).x;
    for (char const* source : bindingSources)
        if (source[0] != '\0') widest = std::max(widest, ImGui::CalcTextSize(bindingSourceName(pad, source).c_str()).x);
    ImGuiStyle const& style = ImGui::GetStyle();
    float const needed = widest + style.FramePadding.x * 2.0f + ImGui::GetFrameHeight();
    float const half = (ImGui::GetContentRegionAvail().x - style.CellPadding.x * 4.0f) / 2.0f;
    return needed <= half ? 2 : 1;
}

// Sources show in the words of the pad in hand; the file keeps SDL's names.
void drawBindingTable(Bindings& bindings, PadLayout const& pad, bool& dirty) {
    int const columns = bindingColumns(pad);
    if (!ImGui::BeginTable("Bindings", columns, ImGuiTableFlags_SizingStretchSame)) return;
    for (std::size_t slot = 0; slot < bindings.buttons.size(); ++slot) {
        if (slot % static_cast<std::size_t>(columns) == 0) ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // Wrapped: half the page is narrow for the longer languages.
        textWrapped(_(bindingLabels[slot]));
        std::string& value = bindings.buttons[slot];
        ImGui::PushID(static_cast<int>(slot));
        ImGui::SetNextItemWidth(-FLT_MIN);
        std::string const face = value.empty() ? _("Unbound") : bindingSourceName(pad, value);
        if (ImGui::BeginCombo("##source", face.c_str())) {
            for (char const* source : bindingSources) {
                // Exact match: a value read in another case is the game's
                // business and must not look like one of ours.
                bool const selected = value == source;
                std::string const label =
                    (source[0] == '\0' ? std::string(_("Unbound")) : bindingSourceName(pad, source)) + "##" + source;
                if (ImGui::Selectable(label.c_str(), selected)) {
                    value = source;
                    dirty = true;
                }
                if (selected) ImGui::SetItemDefaultFocus();
            }
            ImGui::EndCombo();
        }
        describeLastItem(WidgetKind::list, face, _(bindingLabels[slot]));
        ImGui::PopID();
        // A table lines up the first line of every cell in a row with the
        // lowest text baseline of the cells before it; the combo's would push
        // the right cell's label down. An empty line after it resets that.
        ImGui::Dummy(ImVec2(0.0f, 0.0f));
    }
    ImGui::EndTable();
}

} // namespace

void drawControlsPage(PageContext const& context, Keyboard& keyboard, Bindings& bindings, Settings& settings,
                      KeyCapture& capture, bool& dirty) {
    // Without the player's preferences a single edit would have a save write
    // defaults over their files.
    ImGui::BeginDisabled(!context.preferencesLoaded);
    float const itemWidth = context.bannerHeight;

    ImGui::TextUnformatted(_("Controls"));
    textDisabledWrapped(_("Keyboard and mouse, or a connected controller."));
    ImGui::Spacing();

    if (ImGui::CollapsingHeader(_("Keyboard and mouse buttons"), ImGuiTreeNodeFlags_DefaultOpen)) {
        textDisabledWrapped(_("Click a key, then press the new one. Right-click clears it. Escape cancels and stays "
                              "reserved for releasing the mouse."));
        drawKeyTable(keyboard, capture, context.padInput, dirty);
        if (capture.armed() && context.padInput) textWrapped(_(padCaptureNotice));
        if (!capture.controlsNotice.empty()) textWrapped(capture.controlsNotice);

        ImGui::Spacing();
        textDisabledWrapped(_("While the mouse is captured in gameplay, its buttons press these PlayStation buttons."));
        drawMouseCombo(0, keyboard, itemWidth, dirty);
        drawMouseCombo(1, keyboard, itemWidth, dirty);
        if (buttonWrapped(_("Restore default keys"))) capture.restoreDefaults(keyboard, dirty);
    }

    ImGui::Spacing();
    textDisabledWrapped(_("Click the game window to capture the mouse. Escape releases it."));
    drawTuningSlider(_("Mouse sensitivity"), settings.mouseSensitivity, mouseSensitivityRange, itemWidth, dirty);
    if (buttonWrapped(_("Reset mouse sensitivity"))) {
        settings.mouseSensitivity = mouseSensitivityRange.defaultValue;
        dirty = true;
    }

    ImGui::Spacing();
    textDisabledWrapped(_("On a controller, the right stick turns and looks up and down."));
    drawTuningSlider(_("Stick sensitivity"), settings.stickSensitivity, stickSensitivityRange, itemWidth, dirty);
    drawDeadzoneSlider(settings.stickDeadzone, itemWidth, dirty);
    if (buttonWrapped(_("Reset stick settings"))) {
        settings.stickSensitivity = stickSensitivityRange.defaultValue;
        settings.stickDeadzone = stickDeadzoneRange.defaultValue;
        dirty = true;
    }

    if (ImGui::CollapsingHeader(_("Controller bindings"))) {
        textDisabledWrapped(_("Physical buttons are named as on the controller in use. These map to the original "
                              "PlayStation controls. Device-specific input.ini overrides take precedence."));
        drawBindingTable(bindings, context.pad, dirty);
        if (buttonWrapped(_("Restore default controller bindings"))) {
            bindings = defaultBindings();
            dirty = true;
        }
    }

    ImGui::EndDisabled();
}

} // namespace launcher
