/*
 * Draws the volume slider, which edits settings.volume in place and raises dirty for the caller;
 * nothing is saved here.
 */
#include "audio_page.hpp"
#include "ui/translate.hpp"

#include "settings.hpp"
#include "ui/combo_width.hpp"
#include "ui/explanatory_text.hpp"
#include "ui/slider.hpp"

#include <imgui.h>

namespace launcher {

void drawAudioPage(PageContext const& context, Settings& settings, bool& dirty) {
    // Defaults shown after a failed load must not be saved over the player's file.
    ImGui::BeginDisabled(!context.preferencesLoaded);
    ImGui::TextUnformatted(_("Audio"));
    textDisabledWrapped(_("Master volume for the game. Changes apply on the next launch."));
    ImGui::Spacing();
    std::string const volumeLabel = placeLabel(_("Volume"), context.audioItemWidth, context.audioItemWidth / 2);
    // ImGui sliders also accept typed numbers, which may lie outside the limits unless AlwaysClamp
    // is set.
    if (sliderInt(volumeLabel.c_str(), &settings.volume, volumeRange.min, volumeRange.max, "%d%%",
                  ImGuiSliderFlags_AlwaysClamp))
        dirty = true;
    ImGui::EndDisabled();
}

} // namespace launcher
