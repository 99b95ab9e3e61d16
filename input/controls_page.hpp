#pragma once
// The Controls page: keyboard and mouse bindings, the mouse and stick tuning
// of the settings, and the controller bindings. Drawn with ImGui, so it lives
// in its own library; the stores it edits stay free of the user interface.
#include "ui/page_context.hpp"

namespace launcher {

struct Bindings;
struct Keyboard;
struct Settings;
class KeyCapture;

// Page 3. Edits the stores in place and raises `dirty` on every change. The
// key that ends a capture never reaches this page: the frame loop takes it
// out of the event stream and hands it to `capture`.
void drawControlsPage(PageContext const& context, Keyboard& keyboard, Bindings& bindings, Settings& settings,
                      KeyCapture& capture, bool& dirty);

} // namespace launcher
