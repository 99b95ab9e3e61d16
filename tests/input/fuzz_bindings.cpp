// Any bytes as input.ini: loading never fails on them, and what it yields
// survives a save. A save of the same bindings touches no byte of a file
// that has a mapping section and ends in a line feed; a save of other
// bindings reads back as exactly those.
#include "input/bindings.hpp"
#include "input/line_files.hpp"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static fuzz_workspace::Workspace const workspace("fuzz-bindings");
    auto const* text = reinterpret_cast<char const*>(data);
    workspace.put("input.ini", text, size);

    launcher::Bindings const loaded = launcher::loadBindings(workspace.path);
    // Only a carriage return inside a value cannot be written back, and the
    // save refuses it before touching the file.
    for (auto const& value : loaded.buttons)
        if (value.find('\r') != std::string::npos) return 0;

    bool hasMapping = false;
    std::string current;
    for (auto const& line : launcher::binding_detail::lines(workspace.file("input.ini"))) {
        current = launcher::binding_detail::section(line, current);
        hasMapping = hasMapping || current == "mapping";
    }
    std::string const before(text, size);
    launcher::saveBindings(workspace.path, loaded);
    require(launcher::loadBindings(workspace.path) == loaded, "the same bindings read back differently");
    if (hasMapping && (before.empty() || before.back() == '\n'))
        require(workspace.read("input.ini") == before, "saving unchanged bindings changed the file");

    // Other bindings, picked by the input's bytes from the offered sources.
    launcher::Bindings changed = loaded;
    for (std::size_t slot = 0; slot < changed.buttons.size() && slot < size; ++slot)
        changed.buttons[slot] = launcher::bindingSources[data[size - 1 - slot] % launcher::bindingSources.size()];
    launcher::saveBindings(workspace.path, changed);
    require(launcher::loadBindings(workspace.path) == changed, "changed bindings read back differently");
    return 0;
}
