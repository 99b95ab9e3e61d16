/*
 * Builds the phrase that speech says for a control, and cuts an ImGui label down to its visible
 * text. A phrase runs in a fixed order: label, kind, state or value, then "dimmed" and its reason.
 * The fixed words pass through the catalogue, while label and reason are added as given.
 */
#include "widget_description.hpp"

#include "translate.hpp"

#include <cstring>

namespace launcher {

namespace {

// Voices read "%" inconsistently ("70 %" as "seventy percent sign" by some);
// the word reads the same everywhere.
std::string spokenValue(std::string const& value) {
    std::string spoken;
    // In UTF-8 the byte '%' never occurs inside a longer character, so going byte by byte splits
    // none.
    for (char c : value) {
        if (c == '%')
            spoken += std::string(" ") + _("percent");
        else
            spoken += c;
    }
    return spoken;
}

char const* kindWord(WidgetKind kind) {
    switch (kind) {
    case WidgetKind::button:
        return _("button");
    case WidgetKind::checkbox:
        return _("checkbox");
    case WidgetKind::slider:
        return _("slider");
    case WidgetKind::list:
        return _("list");
    case WidgetKind::textField:
        return _("text field");
    case WidgetKind::section:
        return _("section");
    case WidgetKind::pageEntry:
        return _("page");
    case WidgetKind::area:
        return _("area, press Enter to go in");
    // Options and texts get null, so spokenPhrase adds no kind word after their label.
    case WidgetKind::none:
    case WidgetKind::option:
    case WidgetKind::text:
        break;
    }
    return nullptr;
}

} // namespace

std::string shownLabel(char const* label) {
    char const* const hidden = std::strstr(label, "##");
    if (hidden == nullptr) return label;
    if (hidden != label) return std::string(label, hidden);
    char const* rest = hidden + 2;
    // strstr stops at the first two of "###", so "###volume" needs this step to give "volume".
    if (*rest == '#') ++rest;
    return rest;
}

std::string spokenPhrase(WidgetDescription const& widget) {
    if (widget.kind == WidgetKind::none) return {};
    std::string phrase = widget.label;
    // Skipping empty parts avoids doubled commas, and an empty label leaves no leading one.
    auto const add = [&phrase](std::string const& part) {
        if (part.empty()) return;
        if (!phrase.empty()) phrase += ", ";
        phrase += part;
    };
    if (char const* const kind = kindWord(widget.kind)) add(kind);
    switch (widget.kind) {
    case WidgetKind::checkbox:
        add(widget.checked ? _("ticked") : _("not ticked"));
        break;
    case WidgetKind::section:
        add(widget.checked ? _("open") : _("closed"));
        break;
    case WidgetKind::pageEntry:
        if (widget.checked) add(_("shown"));
        break;
    case WidgetKind::slider:
    case WidgetKind::list:
        add(spokenValue(widget.value));
        break;
    case WidgetKind::textField:
        // Typed text skips spokenValue, so its '%' stays.
        add(widget.value.empty() ? std::string(_("empty")) : widget.value);
        break;
    default:
        break;
    }
    if (widget.disabled) {
        add(_("dimmed"));
        add(widget.whyDisabled);
    }
    return phrase;
}

} // namespace launcher
