#pragma once
// The page frame every page is drawn in: header, navigation, content area and
// footer inside one window that fills the operating-system window.
#include "ui/explanatory_text.hpp"
#include "ui/page_context.hpp"
#include "ui/translate.hpp"

#include <array>
#include <string>
#include <string_view>

namespace launcher {

struct LoopState {
    int page = 0;
    bool dirty = false;
    std::string notice;
    bool preferencesLoaded = false;
    bool buildReady = false;
    float uiScale = 1.0f;
};

inline constexpr std::array<char const*, 6> pageLabels = {N_("Play"),     N_("Graphics"), N_("Audio"),
                                                          N_("Controls"), N_("Cheats"),   N_("Disc setup")};
inline constexpr int setupPage = 5;

void beginLauncherWindow();
void drawHeader();
void drawNavigation(LoopState& state, PageContext const& context);
// Opens the content child; while `inert` nothing inside reacts.
void beginContent(PageContext const& context, bool inert, bool pageChanged);
void endContent(bool inert);
// What the Status area shows while an action runs.
struct BusyStatus {
    std::string label;         // "Game running", "Saving", the setup's stage
    double ellipsisTime = 0;   // user-interface clock for the ellipsis; held still while unfocused
    bool setup = false;        // a setup: with its bar, elapsed time and "Cancel setup"
    float fraction = -1.0f;    // of the bar; negative before the first stage (a moving band)
    double elapsedSeconds = 0; // since the setup started
    bool cancelling = false;   // "Cancel setup" was pressed; the backend is being stopped
    bool moving = true;        // the ellipsis steps; otherwise it stands at "..."
};

struct FooterClicks {
    bool save = false;
    bool cancel = false;
};

// The footer: "Save settings", enabled by saveEnabled, then the Status area
// with `busy` (null when nothing runs), the notice or the hint.
FooterClicks drawFooter(LoopState const& state, BusyStatus const* busy, bool saveEnabled);

// How much of the window's height, below the content, the footer needs:
// `base` unless a long busy label wraps to more lines than it holds; a stage
// line takes at most two lines. Call inside the launcher window, before the content.
float footerHeight(BusyStatus const* busy, float base);

// `text` as it fits in `lines` wrapped lines of `width`: whole, or cut on a
// character boundary and ended with "...". Needs the current ImGui font.
std::string fitLines(std::string const& text, float width, int lines);

// busyLabel followed by the ellipsis that steps three times a second at
// `seconds` of the user-interface clock.
std::string busyText(char const* busyLabel, double seconds);

// The bar's fraction for a displayed stage "N / M  text": N of M, at most
// 1; negative (no stage yet) for any other text or an M of 0.
float stageFraction(std::string_view stage);

// "0:07", "12:45", "1:02:03".
std::string elapsedText(double seconds);
void endLauncherWindow();

inline constexpr char const* noticeDetailsTitle = N_("Details");

} // namespace launcher
