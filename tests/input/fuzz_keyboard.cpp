// Any bytes as keybinds.ini, the former layout included: loading never
// fails on them, what it yields survives a save, and a second save of the
// same keys writes the same bytes.
#include "input/keyboard.hpp"
#include "tests/support/fuzz_workspace.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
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
    bool allWritable = true;
    for (auto const& pair : loaded.keys)
        allWritable = allWritable && writable(pair.primary) && writable(pair.secondary);
    for (auto const& button : loaded.mouse)
        require(button.empty() || launcher::keyboard_detail::isButton(button), "a mouse button holds no control");

    try {
        launcher::saveKeyboard(workspace.path, loaded);
    } catch (std::invalid_argument const&) {
        // A second ',' or a carriage return inside a name reads fine but
        // cannot be written; the save must refuse exactly those.
        require(!allWritable, "a save refused names it can write");
        return 0;
    }
    require(allWritable, "a save wrote a name that cannot be read back");
    require(launcher::loadKeyboard(workspace.path) == loaded, "the keys read back differently");
    std::string const first = workspace.read("keybinds.ini");
    launcher::saveKeyboard(workspace.path, loaded);
    require(workspace.read("keybinds.ini") == first, "a second save of the same keys changed the file");
    return 0;
}
