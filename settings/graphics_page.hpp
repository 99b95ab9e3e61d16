#pragma once
#include "ui/page_context.hpp"

namespace launcher {

struct Settings;

// Page 1: every field of the record except volume and the mouse and stick
// tuning. Edits the record in place; sets dirty when a control reports a
// change and never clears it.
void drawGraphicsPage(PageContext const& context, Settings& settings, bool& dirty);

} // namespace launcher
