#pragma once
// Sliders whose value stays readable over the grab. ImGui centres the value
// in the frame and draws it in the text colour; the launcher's grab is
// nearly as light as that text, so wherever the two meet the digits fade
// into the grab. The value is drawn once more with a dark rim, which reads
// on the frame and on the grab alike.
#include <imgui.h>

namespace launcher {

bool sliderInt(char const* label, int* value, int min, int max, char const* format, ImGuiSliderFlags flags);
bool sliderFloat(char const* label, float* value, float min, float max, char const* format, ImGuiSliderFlags flags);

} // namespace launcher
