#pragma once
// The page frame every page is drawn in: header, navigation, content area and
// footer inside one window that fills the operating-system window.
#include "ui/explanatory_text.hpp"
#include "ui/page_context.hpp"

#include <array>
#include <string>

namespace launcher {

struct LoopState {
    int page = 0;
    bool dirty = false;
    std::string notice;
    bool preferencesLoaded = false;
    bool buildReady = false;
    float uiScale = 1.0f;
};

inline constexpr std::array<char const*, 6> pageLabels = {"Play",     "Graphics", "Audio",
                                                          "Controls", "Cheats",   "Disc setup"};
inline constexpr int setupPage = 5;

void beginLauncherWindow();
void drawHeader();
void drawNavigation(LoopState& state, PageContext const& context);
// Opens the content child; while `inert` nothing inside reacts.
void beginContent(PageContext const& context, bool inert, bool pageChanged);
void endContent(bool inert);
// The footer: "Save settings", enabled by saveEnabled, then the Status area
// with busyLabel (null when nothing runs), the notice or the hint. True in
// the frame in which "Save settings" was clicked.
bool drawFooter(LoopState const& state, char const* busyLabel, bool saveEnabled);

// busyLabel followed by the ellipsis that steps three times a second at
// `seconds` of the user-interface clock.
std::string busyText(char const* busyLabel, double seconds);
void endLauncherWindow();

inline constexpr char const* noticeDetailsTitle = "Details";

} // namespace launcher
