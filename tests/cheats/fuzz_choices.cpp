// Any bytes as cheats_enabled.txt over a fixed catalogue: loading never
// fails on them, ticks only usable cheats, gives each a value it may have,
// what it yields survives a save, and it is what taking the lines one after
// another against every cheat yields.
#include "cheats/catalogue.hpp"
#include "input/line_files.hpp"
#include "tests/support/fuzz_workspace.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

// The names of tests/cheats/fixtures/catalogue.cht, whose choices file is
// the seed, with options, a range, a cheat without value and an unusable
// one; and two cheats sharing a name with different values to choose from.
constexpr char catalogue[] = "[Stats\\Max HP]\nOptionRange = 1:9999\n80012340 ????\n"
                             "[Stats\\Gold]\n3001A010 63\n"
                             "[Broken]\n80000000 FFFF\n"
                             "[Level]\nOption = Low: 1\nOption = High: 10\n8001A020 00??\n"
                             "[Last]\n3001A030 01\n"
                             "[Twin]\nOptionRange = 5:20\n8001A030 00??\n"
                             "[Twin]\nOption = One: 1\nOption = Ten: 10\n8001A040 00??\n"
                             "[Speed]\nOptionRange = 0:4294967295\n8001A050 ????\n";

void require(bool condition, char const* what) {
    if (condition) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool mayHave(launcher::CheatEntry const& entry, std::uint32_t value) {
    if (entry.valueKind == 2) return entry.minimum <= value && value <= entry.maximum;
    for (auto const& option : entry.options)
        if (option.value == value) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static fuzz_workspace::Workspace const workspace("fuzz-choices");
    static launcher::Cheats const plain = [] {
        std::filesystem::create_directories(workspace.path / "assets/cheats");
        std::ofstream(workspace.path / launcher::bundledCheatsPath, std::ios::binary) << catalogue;
        return launcher::parseCheats(catalogue);
    }();
    workspace.put("cheats_enabled.txt", reinterpret_cast<char const*>(data), size);

    launcher::Cheats const loaded = launcher::loadCheats(workspace.path);
    require(!loaded.imported && loaded.text == plain.text, "the catalogue changed");
    require(loaded.entries.size() == plain.entries.size(), "the catalogue changed");
    std::map<std::string, int> named;
    for (auto const& entry : loaded.entries) ++named[entry.name];
    for (std::size_t i = 0; i < loaded.entries.size(); ++i) {
        auto const& entry = loaded.entries[i];
        require(!entry.enabled || entry.reason.empty(), "an unusable cheat is ticked");
        require(entry.value == plain.entries[i].value || mayHave(entry, entry.value), "a value it may not have");
    }

    // The same lines taken one after another against every cheat.
    launcher::Cheats lineByLine = plain;
    launcher::cheat_detail::applyChoicesLineByLine(
        lineByLine, launcher::binding_detail::lines(workspace.file("cheats_enabled.txt")));
    for (std::size_t i = 0; i < loaded.entries.size(); ++i) {
        require(loaded.entries[i].enabled == lineByLine.entries[i].enabled, "a tick differs from line after line");
        require(loaded.entries[i].value == lineByLine.entries[i].value, "a value differs from line after line");
    }

    launcher::saveCheats(workspace.path, loaded);
    launcher::Cheats const again = launcher::loadCheats(workspace.path);
    for (std::size_t i = 0; i < loaded.entries.size(); ++i) {
        auto const& before = loaded.entries[i];
        auto const& after = again.entries[i];
        require(after.enabled == before.enabled, "a tick was lost or gained");
        // Cheats that share a name share their lines, so only a name of one
        // cheat keeps its own value for certain.
        if (named[before.name] == 1) require(after.value == before.value, "a value was lost");
    }
    return 0;
}
