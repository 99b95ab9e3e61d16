#include "frame.hpp"

#include "ui/focus_watch.hpp"
#include "ui/gamepad.hpp"
#include "ui/translate.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace launcher {

namespace {

// With a pad the d-pad crosses from the navigation into the page and back;
// otherwise each child keeps its own focus, as keyboard users know it.
ImGuiChildFlags padChildFlags(PageContext const& context) {
    return context.padInput ? ImGuiChildFlags_NavFlattened : ImGuiChildFlags_None;
}

} // namespace

void beginLauncherWindow() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("Launcher", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground);
    // The frame loop clears to the window's background colour, so filling it
    // again would only shade every pixel twice, which software renderers pay
    // for in every frame. Without its background ImGui leaves out the border.
    ImGuiStyle const& style = ImGui::GetStyle();
    if (style.WindowBorderSize > 0.0f) {
        ImVec2 const pos = ImGui::GetWindowPos();
        ImVec2 const size = ImGui::GetWindowSize();
        ImDrawList* const drawList = ImGui::GetWindowDrawList();
        drawList->PushClipRectFullScreen();
        drawList->AddRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), ImGui::GetColorU32(ImGuiCol_Border),
                          style.WindowRounding, 0, style.WindowBorderSize);
        drawList->PopClipRect();
    }
}

void drawHeader() {
    ImGui::TextUnformatted("DUSKMERE");
    ImGui::SameLine();
    ImGui::TextDisabled("%s", _(" /  PC EDITION"));
    ImGui::Spacing();
    ImGui::Separator();
}

void drawNavigation(LoopState& state, PageContext const& context) {
    ImGui::BeginChild("Navigation", ImVec2(context.navigationWidth, context.navigationHeight), padChildFlags(context));
    // Entries are taller than their text; the label sits in the middle of its highlight.
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.0f, 0.5f));
    for (int i = 0; i < static_cast<int>(pageLabels.size()); ++i) {
        if (ImGui::Selectable(_(pageLabels[static_cast<std::size_t>(i)]), state.page == i, ImGuiSelectableFlags_None,
                              ImVec2(0, context.navigationEntryHeight)))
            state.page = i;
        describeLastItem(WidgetKind::pageEntry, {}, nullptr, state.page == i);
        if (context.focusNavigation && state.page == i) padFocusLastEntry();
        padMarkNavigation();
    }
    ImGui::PopStyleVar();
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    textDisabledWrapped(state.buildReady ? _("Game installed") : _("Setup required"));
    if (state.dirty) textDisabledWrapped(_("Unsaved changes"));
    ImGui::EndChild();
}

void beginContent(PageContext const& context, bool inert, bool pageChanged) {
    ImGui::SameLine();
    // All pages share one scrolling child; without this a page would open
    // scrolled as far down as the page shown before it.
    if (pageChanged) ImGui::SetNextWindowScroll(ImVec2(0, 0));
    ImGui::BeginChild("Content", ImVec2(context.contentWidth, context.contentHeight),
                      ImGuiChildFlags_Borders | padChildFlags(context));
    if (context.focusFirstControl) focusFirstControl();
    if (inert) ImGui::BeginDisabled();
}

void endContent(bool inert) {
    if (inert) ImGui::EndDisabled();
    ImGui::EndChild();
}

std::string fitLines(std::string const& text, float width, int lines) {
    float const lineHeight = ImGui::GetTextLineHeight();
    float const limit = lineHeight * static_cast<float>(lines) + lineHeight * 0.5f;
    auto const fits = [&](std::string const& candidate) {
        return ImGui::CalcTextSize(candidate.c_str(), nullptr, false, width).y <= limit;
    };
    if (fits(text)) return text;
    // The longest start that fits with the mark of the cut, on a character's
    // boundary. Wrapping is not monotonic to the byte, so the search settles
    // on a start that fits, maybe a few characters short of the longest.
    std::size_t low = 0;
    std::size_t high = text.size();
    while (low < high) {
        std::size_t const middle = (low + high + 1) / 2;
        if (fits(text.substr(0, middle) + "..."))
            low = middle;
        else
            high = middle - 1;
    }
    while (low > 0 && (static_cast<unsigned char>(text[low]) & 0xc0) == 0x80) --low;
    return text.substr(0, low) + "...";
}

std::string busyText(char const* busyLabel, double seconds) {
    static constexpr char const* dots[] = {".  ", ".. ", "..."};
    return std::string(busyLabel) + dots[static_cast<int>(seconds * 3.0) % 3];
}

namespace {

// A notice taller than the Status area (a parser's dozen lines, say) would
// have to be read through a three-line slot; "Details" shows it whole.
void drawNotice(std::string const& notice) {
    ImVec2 const room = ImGui::GetContentRegionAvail();
    ImVec2 const corner = ImGui::GetCursorPos();
    textWrapped(notice);
    if (ImGui::GetItemRectSize().y <= room.y) return;
    // Over the text's top right corner, where it stays while the text scrolls.
    ImGuiStyle const& style = ImGui::GetStyle();
    float const buttonWidth = ImGui::CalcTextSize(_(noticeDetailsTitle)).x + style.FramePadding.x * 2.0f;
    ImGui::SetCursorPos(ImVec2(corner.x + room.x - buttonWidth, corner.y + ImGui::GetScrollY()));
    if (ImGui::Button(_(noticeDetailsTitle))) ImGui::OpenPopup(_(noticeDetailsTitle));

    ImVec2 const display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(display.x * 0.5f, 0.0f), ImVec2(display.x * 0.85f, display.y * 0.85f));
    if (!ImGui::BeginPopupModal(_(noticeDetailsTitle), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::PushTextWrapPos(display.x * 0.85f - style.WindowPadding.x * 2.0f);
    textWrapped(notice);
    ImGui::PopTextWrapPos();
    if (ImGui::Button(_("Close")) || ImGui::IsKeyPressed(ImGuiKey_Escape) ||
        ImGui::IsKeyPressed(static_cast<ImGuiKey>(padBackKey())))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Any number of digits: a backend may count bytes. Doubles keep the ratio.
double number(std::string_view digits) { return std::strtod(std::string(digits).c_str(), nullptr); }

constexpr char const* cancelLabel = N_("Cancel setup");

// A stage as long as a backend cares to print takes at most two lines: more
// would push "Cancel setup" out of the window. The stepping ellipsis is
// measured with it, at its widest.
std::string busyLine(std::string const& label, float width) {
    return fitLines(label, width - ImGui::CalcTextSize("...").x, 2);
}

// Between the busy label and the bar's row: half the usual spacing, so that
// a one-line stage, the bar and the button fit the footer's height.
float statusRowGap() { return ImGui::GetStyle().ItemSpacing.y * 0.5f; }

bool drawSetupRow(BusyStatus const& busy) {
    ImGuiStyle const& style = ImGui::GetStyle();
    std::string const elapsed = elapsedText(busy.elapsedSeconds);
    float const buttonWidth = ImGui::CalcTextSize(_(cancelLabel)).x + style.FramePadding.x * 2.0f;
    float const elapsedWidth = ImGui::CalcTextSize(elapsed.c_str()).x;
    float const barWidth =
        std::max(ImGui::GetContentRegionAvail().x - buttonWidth - elapsedWidth - style.ItemSpacing.x * 2.0f,
                 ImGui::GetFontSize() * 4.0f);
    if (busy.fraction < 0.0f)
        ImGui::ProgressBar(-0.75f * static_cast<float>(busy.ellipsisTime), ImVec2(barWidth, 0.0f), "");
    else
        ImGui::ProgressBar(busy.fraction, ImVec2(barWidth, 0.0f));
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("%s", elapsed.c_str());
    ImGui::SameLine();
    ImGui::BeginDisabled(busy.cancelling);
    bool const cancel = ImGui::Button(_(cancelLabel));
    ImGui::EndDisabled();
    return cancel;
}

} // namespace

float stageFraction(std::string_view stage) {
    std::size_t const slash = stage.find(" / ");
    if (slash == std::string_view::npos) return -1.0f;
    std::size_t const gap = stage.find("  ", slash + 3);
    if (gap == std::string_view::npos) return -1.0f;
    std::string_view const first = stage.substr(0, slash);
    std::string_view const second = stage.substr(slash + 3, gap - slash - 3);
    if (!allDigits(first) || !allDigits(second)) return -1.0f;
    double const of = number(second);
    double const fraction = number(first) / of;
    if (!(of > 0.0) || !std::isfinite(fraction)) return -1.0f;
    return static_cast<float>(std::min(fraction, 1.0));
}

std::string elapsedText(double seconds) {
    long long const whole = seconds > 0.0 ? static_cast<long long>(seconds) : 0;
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

float footerHeight(BusyStatus const* busy, float base) {
    if (busy == nullptr) return base;
    ImGuiStyle const& style = ImGui::GetStyle();
    float const saveWidth = ImGui::CalcTextSize(_("Save settings")).x + style.FramePadding.x * 2.0f;
    float const statusWidth = ImGui::GetContentRegionAvail().x - saveWidth - style.ItemSpacing.x;
    std::string const text = busyText(busyLine(_(busy->label.c_str()), statusWidth).c_str(), busy->ellipsisTime);
    float needed = ImGui::CalcTextSize(text.c_str(), nullptr, false, statusWidth).y;
    if (busy->setup) needed += statusRowGap() + ImGui::GetFrameHeight();
    // The content child's spacing, the separator line and its spacing, and
    // a pixel or two of rounding that would otherwise show a scroll bar.
    float const frame = style.ItemSpacing.y * 2.0f + 1.0f + 2.0f;
    return std::max(base, needed + frame);
}

FooterClicks drawFooter(LoopState const& state, BusyStatus const* busy, bool saveEnabled) {
    FooterClicks clicks;
    ImGui::Separator();
    ImGui::BeginDisabled(!saveEnabled);
    clicks.save = ImGui::Button(_("Save settings"));
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Flattened: the d-pad reaches a notice's "Details" and "Cancel setup"
    // from the controls beside them, without first entering the child.
    ImGui::BeginChild("Status", ImVec2(0, 0), ImGuiChildFlags_NavFlattened);
    if (busy != nullptr) {
        // The spacing below a line is the one in force when it is drawn.
        if (busy->setup)
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, statusRowGap()));
        std::string const label = busyLine(_(busy->label.c_str()), ImGui::GetContentRegionAvail().x);
        std::string const shown = busy->moving ? busyText(label.c_str(), busy->ellipsisTime) : label + "...";
        ImGui::TextWrapped("%s", shown.c_str());
        if (busy->setup) {
            ImGui::PopStyleVar();
            clicks.cancel = drawSetupRow(*busy);
        }
    } else if (!state.notice.empty()) {
        drawNotice(_(state.notice.c_str()));
    } else {
        textDisabledWrapped(_("Settings save automatically when you press Play."));
    }
    ImGui::EndChild();
    return clicks;
}

void endLauncherWindow() { ImGui::End(); }

} // namespace launcher
