#include "cheats_page.hpp"

#include "ui/bidi.hpp"
#include "ui/explanatory_text.hpp"
#include "ui/file_browser.hpp"
#include "ui/focus_watch.hpp"
#include "ui/gamepad.hpp"
#include "ui/translate.hpp"

#include <imgui.h>
#include <imgui_internal.h> // the combo's custom face

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
#include <string_view>

namespace launcher {

namespace {

// SDL reads the filters until the dialog answers, so they live as long as
// the program.
SDL_DialogFileFilter const* filters() {
    static SDL_DialogFileFilter const translated[] = {{_("Cheat files"), "cht"}};
    return translated;
}

// The value field shows a signed 32-bit number: larger bounds and values are
// shown and accepted as this.
constexpr std::int64_t fieldLimit = 2147483647;

bool usable(CheatEntry const& entry) { return entry.reason.empty(); }

struct ShownName {
    std::string_view group; // before the last backslash; empty without one
    std::string_view name;
};

ShownName splitName(std::string const& name) {
    std::string_view const whole(name);
    auto const slash = whole.rfind('\\');
    if (slash == std::string_view::npos) return {{}, whole};
    return {whole.substr(0, slash), whole.substr(slash + 1)};
}

// A typed number is taken when the edit ends (Enter, Tab, a click elsewhere),
// not at every keystroke: typing 10000 into 1 to 9999 would otherwise store
// 1, 10, 100 and 1000 on the way. The step buttons take effect at once.
// The field works on 64 bits so that a long number typed in is refused
// instead of wrapping round into the bounds.
bool drawRange(PageContext const& context, CheatEntry& entry) {
    std::int64_t const low = std::min<std::int64_t>(entry.minimum, fieldLimit);
    std::int64_t const high = std::min<std::int64_t>(entry.maximum, fieldLimit);
    std::int64_t number = std::min<std::int64_t>(entry.value, fieldLimit);
    static constexpr std::int64_t step = 1;
    static constexpr std::int64_t fastStep = 100;
    ImGui::SetNextItemWidth(context.cheatsItemWidth);
    bool const edited = ImGui::InputScalar("##value", ImGuiDataType_S64, &number, &step, &fastStep);
    // The number's own field has the ID of the whole: its label is empty.
    padTypesInto(ImGui::GetID("##value"));
    bool const typing = ImGui::IsItemActive() && ImGui::GetItemID() == ImGui::GetID("##value");
    // Beside the field when the column has room; in the narrowest window the
    // column would cut the bounds off, so they go below it.
    char bounds[32];
    std::snprintf(bounds, sizeof bounds, _("%d to %d"), static_cast<int>(low), static_cast<int>(high));
    float const right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize(bounds).x <= right)
        ImGui::SameLine();
    else
        ImGui::AlignTextToFramePadding(); // the row's notes keep the name's baseline
    ImGui::TextDisabled("%s", bounds);
    // The field's own revert on Escape expects a buffer that followed the
    // typing; this one did not, so an edit ended by Escape is dropped here.
    bool const cancelled = ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    if (!edited || typing || cancelled) return false;
    // A minimum above the field's limit leaves no number the field can take.
    if (number < std::int64_t{entry.minimum} || number > high || number == std::int64_t{entry.value}) return false;
    entry.value = static_cast<std::uint32_t>(number);
    return true;
}

// Option names are the file's text, but ImGui would hide whatever follows a
// "##" in a label; such a name is drawn as plain text over its item instead.
bool labelHidesText(std::string const& name) { return name.find("##") != std::string::npos; }

bool drawOption(std::string const& stored, bool current) {
    std::string const name = visualOrder(stored);
    if (!labelHidesText(name)) return ImGui::Selectable(name.c_str(), current);
    ImVec2 const at = ImGui::GetCursorPos();
    bool const chosen = ImGui::Selectable("##option", current);
    ImGui::SetCursorPos(at);
    ImGui::TextUnformatted(name.c_str());
    return chosen;
}

bool drawOptions(PageContext const& context, CheatEntry& entry) {
    // Options may share a value; the last of them names it.
    int face = -1;
    for (std::size_t i = 0; i < entry.options.size(); ++i)
        if (entry.options[i].value == entry.value) face = static_cast<int>(i);
    ImGui::SetNextItemWidth(context.cheatsItemWidth);
    static std::string const noFace;
    std::string const faceName = visualOrder(face < 0 ? noFace : entry.options[static_cast<std::size_t>(face)].name);
    bool const plainFace = !labelHidesText(faceName);
    bool changed = false;
    if (ImGui::BeginCombo("##value", plainFace ? faceName.c_str() : nullptr,
                          plainFace ? ImGuiComboFlags{ImGuiComboFlags_None}
                                    : ImGuiComboFlags{ImGuiComboFlags_CustomPreview})) {
        for (std::size_t i = 0; i < entry.options.size(); ++i) {
            CheatOption const& option = entry.options[i];
            bool const current = static_cast<int>(i) == face;
            ImGui::PushID(static_cast<int>(i));
            if (drawOption(option.name, current)) {
                entry.value = option.value;
                changed = true;
            }
            if (current) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    describeLastItem(WidgetKind::list, faceName, _("Value"));
    // The list grows to its widest option, but the face keeps the item's
    // width; a name it cuts reads whole in a tooltip, hovered or focused.
    ImGuiStyle const& style = ImGui::GetStyle();
    float const faceRoom = context.cheatsItemWidth - ImGui::GetFrameHeight() - style.FramePadding.x * 2.0f;
    bool const cut = ImGui::CalcTextSize(faceName.c_str()).x > faceRoom;
    if (cut && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ImGui::SetTooltip("%s", faceName.c_str());
    if (!plainFace && ImGui::BeginComboPreview()) {
        ImGui::TextUnformatted(faceName.c_str());
        ImGui::EndComboPreview();
    }
    return changed;
}

// The "Cheat" cell of one entry; an entry that cannot be used is shown but
// cannot be ticked, whatever its flag says.
bool drawEntry(PageContext const& context, CheatEntry& entry, std::string_view name) {
    bool const canUse = usable(entry);
    bool changed = false;
    ImGui::BeginDisabled(!canUse);
    bool ticked = canUse && entry.enabled;
    if (ImGui::Checkbox("##on", &ticked) && canUse) {
        entry.enabled = ticked;
        changed = true;
    }
    describeLastItem(WidgetKind::checkbox, {}, std::string(name).c_str(), ticked);
    ImGui::SameLine();
    textWrapped(name);
    if (canUse && entry.enabled) {
        if (entry.valueKind == 2)
            changed = drawRange(context, entry) || changed;
        else if (entry.valueKind == 1)
            changed = drawOptions(context, entry) || changed;
    }
    ImGui::EndDisabled();
    return changed;
}

bool drawTable(PageContext const& context, Cheats& cheats) {
    if (!ImGui::BeginTable("Cheats", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH)) return false;
    ImGui::TableSetupColumn(_("Cheat"), ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableSetupColumn(_("Notes"), ImGuiTableColumnFlags_WidthStretch, 1.4f);
    // Sorting is off, so a header does nothing the pad's focus could use.
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
    ImGui::TableHeadersRow();
    ImGui::PopItemFlag();
    bool changed = false;
    std::string_view previousGroup;
    for (std::size_t i = 0; i < cheats.entries.size(); ++i) {
        CheatEntry& entry = cheats.entries[i];
        auto const [group, name] = splitName(entry.name);
        if (!group.empty() && group != previousGroup) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::Spacing();
            textWrapped(group); // a long group name wraps in its column instead of being cut
        }
        // An entry without a group ends the one before, so it heads again
        // when it comes back.
        previousGroup = group;

        ImGui::TableNextRow();
        ImGui::PushID(static_cast<int>(i));
        ImGui::TableSetColumnIndex(0);
        changed = drawEntry(context, entry, name) || changed;
        ImGui::TableSetColumnIndex(1);
        std::string const notes = usable(entry) ? entry.notes : std::string(_(entry.reason.c_str()));
        if (!notes.empty()) {
            ImGui::BeginGroup();
            textDisabledWrapped(notes.c_str());
            ImGui::EndGroup();
            // The row of a cheat that cannot be used has nothing to tick, and
            // the d-pad only stops at what can take the focus: the reason
            // does, so a pad player can scroll to it and read it.
            if (!usable(entry)) padReadableLastItem("##reason");
        }
        ImGui::PopID();
    }
    ImGui::EndTable();
    return changed;
}

} // namespace

void drawCheatsPage(PageContext const& context, Cheats& cheats, SetupForm& form, SDL_Window* window,
                    std::filesystem::path const& workspace, std::string& notice, bool& dirty) {
    ImGui::TextUnformatted(_("Cheats"));
    textDisabledWrapped(_("Every published GameShark code for Duskmere (USA) is built in. Tick the ones to use; they "
                          "apply every frame during gameplay. You can also import your own DuckStation cheat file "
                          "(.cht)."));
    textDisabledWrapped(_("Values a cheat holds, such as maximum stats, are written into your saves."));
    ImGui::Spacing();

    // Without the preferences a save could write defaults over the player's
    // files, so nothing here may change the store.
    ImGui::BeginDisabled(!context.preferencesLoaded);
    bool changed = false;
    if (ImGui::Button(_("Import cheat file")))
        browseForFile(context, form, form.cheatResult, window, filters(), 1,
                      {_("Choose a cheat file (.cht)"), filters()[0].pattern, {}});
    if (cheats.imported) {
        ImGui::SameLine();
        if (ImGui::Button(_("Use built-in cheats"))) {
            try {
                cheats = bundledCheats(workspace);
                changed = true;
            } catch (std::exception const& e) {
                notice = e.what();
            }
        }
    }

    if (cheats.entries.empty()) {
        textDisabledWrapped(_("No cheats are available. Import a cheat file to add some."));
    } else {
        auto const usableCount = std::count_if(cheats.entries.begin(), cheats.entries.end(), usable);
        unsigned long const total = cheats.entries.size();
        char count[256];
        std::snprintf(count, sizeof count,
                      _("%ld of %lu cheats can be used. The others are listed with the reason they cannot."),
                      static_cast<long>(usableCount), total);
        textDisabledWrapped(count);
        changed = drawTable(context, cheats) || changed;
    }
    ImGui::EndDisabled();
    if (changed) dirty = true;
}

} // namespace launcher
