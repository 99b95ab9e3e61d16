#pragma once

namespace launcher {

// The launcher's look, on the current ImGui context; every size times `scale`.
void styleLauncher(float scale);

// After styleLauncher, for body text larger than usual: less room between
// rows and inside frames, so that taller text leaves the page's main button
// and the footer on a short screen.
void tightenForLargerText(float scale);

} // namespace launcher
