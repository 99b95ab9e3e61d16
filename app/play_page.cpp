/*
 * Lays out the launcher's play page with ImGui: a heading, a banner, the play button and a line of
 * status text. The banner is painted straight onto the window's draw list, showing the cover
 * cropped to fit, or a drawn placeholder when there is no usable texture. Nothing is launched
 * here; the caller learns of a click from the return value.
 */
#include "play_page.hpp"

#include "frame.hpp"
#include "settings/settings.hpp"
#include "ui/combo_width.hpp"
#include "ui/gamepad.hpp"
#include "ui/translate.hpp"

#include <imgui.h>

#include <algorithm>

namespace launcher {

namespace {

constexpr ImU32 bannerBackground = IM_COL32(17, 22, 27, 255);
constexpr ImU32 coverTint = IM_COL32(195, 205, 210, 255);
constexpr ImU32 captionColour = IM_COL32(155, 169, 178, 255);
constexpr ImU32 blockColours[6] = {
    IM_COL32(30, 38, 44, 255), IM_COL32(33, 41, 47, 255), IM_COL32(36, 44, 50, 255),
    IM_COL32(39, 47, 53, 255), IM_COL32(42, 50, 56, 255), IM_COL32(45, 53, 59, 255),
};
// Top edge of each block above the banner's top, bottom block first.
constexpr float blockTops[6] = {190, 162, 134, 106, 78, 50};

void drawPlaceholder(ImDrawList& list, PageContext const& context, ImVec2 p0, float width, float height) {
    float const s = context.uiScale;
    float const centre = p0.x + 0.64f * width;
    for (int i = 0; i < 6; ++i) {
        float const half = context.placeholderHalfWidths[i];
        // Offsets count downwards from the banner's top: the first block starts lowest, at 190
        // scaled pixels, the last highest, at 50. All reach the bottom edge, so each later block
        // paints over the ones before it.
        list.AddRectFilled(ImVec2(centre - half, p0.y + blockTops[i] * s), ImVec2(centre + half, p0.y + height),
                           blockColours[i]);
    }
    list.AddText(ImVec2(p0.x + context.captionOffsetX, p0.y + context.captionOffsetY), captionColour,
                 _("DESCEND INTO THE UNKNOWN"));
}

} // namespace

// Takes the width-to-height ratios of image and box, both above zero, and returns the centred part
// of the texture that fills the box undistorted. With a = 2 and b = 1, t is 0.5 and u runs from
// 0.25 to 0.75 at full height; equal ratios keep the whole image.
CoverCrop coverCrop(float a, float b) {
    if (a > b) {
        float const t = b / a;
        return {(1 - t) / 2, 0, (1 + t) / 2, 1};
    }
    float const r = a / b;
    return {0, (1 - r) / 2, 1, (1 + r) / 2};
}

bool drawPlayPage(PageContext const& context, CoverImage const& cover, Settings const& settings) {
    ImGui::TextUnformatted(_("Return to the depths."));
    textDisabledWrapped(_("Duskmere, running natively on your PC."));
    ImGui::Spacing();

    float const width = ImGui::GetContentRegionAvail().x;
    // On a short screen the banner gives up height first, so that "Play game"
    // and the line under it show without scrolling.
    ImGuiStyle const& style = ImGui::GetStyle();
    float const below = style.ItemSpacing.y * 2.0f + context.bigButtonHeight + ImGui::GetTextLineHeight();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    float const height = std::clamp(ImGui::GetContentRegionAvail().y - below, 80.0f * context.uiScale,
                                    std::max(context.bannerHeight, 80.0f * context.uiScale));
    ImVec2 const p0 = ImGui::GetCursorScreenPos();
    ImVec2 const p1(p0.x + width, p0.y + height);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(p0, p1, bannerBackground, context.bannerRounding);
    if (cover.texture != 0 && cover.width > 0 && cover.height > 0 && width > 0) {
        CoverCrop const crop =
            coverCrop(static_cast<float>(cover.width) / static_cast<float>(cover.height), width / height);
        list.AddImageRounded(ImTextureRef(static_cast<ImTextureID>(cover.texture)), p0, p1, ImVec2(crop.u0, crop.v0),
                             ImVec2(crop.u1, crop.v1), coverTint, context.bannerRounding);
    } else {
        drawPlaceholder(list, context, p0, width, height);
    }
    // Draw list calls do not move the layout cursor, so this reserves the banner's space and puts
    // the button below it.
    ImGui::Dummy(ImVec2(width, height));

    // A disabled button never reports a click, so a true result means that the preferences are
    // loaded and the build is ready.
    ImGui::BeginDisabled(!(context.preferencesLoaded && context.buildReady));
    bool const clicked = ImGui::Button(
        _("Play game"), ImVec2(buttonWidth({_("Play game")}, context.bigButtonWidth), context.bigButtonHeight));
    if (context.focusMainControl) padFocusLastItem();
    ImGui::EndDisabled();

    if (!context.buildReady)
        textDisabledWrapped(_("Use Disc setup to verify your disc and install the game."));
    else if (settings.widescreen)
        textDisabledWrapped(_("Wider 3D view. HUD and menus stretch to fill."));
    else
        textDisabledWrapped(_("Original 4:3 presentation."));
    return clicked;
}

} // namespace launcher
