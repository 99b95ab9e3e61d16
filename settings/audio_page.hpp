#pragma once
#include "ui/page_context.hpp"

namespace launcher {

struct Settings;

// Page 2: the master volume. Sets dirty when the slider reports a change and
// never clears it.
void drawAudioPage(PageContext const& context, Settings& settings, bool& dirty);

} // namespace launcher
