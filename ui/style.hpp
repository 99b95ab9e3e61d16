#pragma once

namespace launcher {

// The launcher's look, on the current ImGui context; every size times `scale`.
void styleLauncher(float scale);

} // namespace launcher
