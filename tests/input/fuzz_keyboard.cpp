// Any bytes as keybinds.ini, the former layout included: loading never
// fails on them, what it yields is saved without complaint and survives the
// save, and a second save of the same keys writes the same bytes.
#include "input/keyboard.hpp"
#include "tests/support/fuzz_workspace.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition, char const* what) {
    if (condition) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool writable(std::string const& name) { return name.find_first_of(",\r\n") == std::string::npos; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static fuzz_workspace::Workspace const workspace("fuzz-keyboard");
    workspace.put("keybinds.ini", reinterpret_cast<char const*>(data), size);

    launcher::Keyboard const loaded = launcher::loadKeyboard(workspace.path);
    // A name that no save could write (a second ',', a carriage return
    // inside) is dropped on loading, so every save of what loaded works.
    for (auto const& pair : loaded.keys)
        require(writable(pair.primary) && writable(pair.secondary), "loading kept a name no save can write");
    for (auto const& button : loaded.mouse)
        require(button.empty() || launcher::keyboard_detail::isButton(button), "a mouse button holds no control");

    launcher::saveKeyboard(workspace.path, loaded);
    require(launcher::loadKeyboard(workspace.path) == loaded, "the keys read back differently");
    std::string const first = workspace.read("keybinds.ini");
    launcher::saveKeyboard(workspace.path, loaded);
    require(workspace.read("keybinds.ini") == first, "a second save of the same keys changed the file");
    return 0;
}
