// Parses generated 1 MiB cheat files, the largest the launcher accepts, and
// prints the time per parse and per megabyte. Not a test: no figure here can
// fail a build.
#include "cheats/catalogue.hpp"
#include "cheats/cheats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t fileSize = 1048576;

// Sections shaped like the published codes: keys, a value, conditions, slides.
std::string typicalFile() {
    std::string text = "; generated\n";
    char section[512];
    for (int i = 0;; ++i) {
        int const n = std::snprintf(section, sizeof section,
                                    "[Group %d\\Cheat %d]\n"
                                    "Type = GameShark\n"
                                    "Activation = EndFrame\n"
                                    "Description = Generated cheat number %d, for timing the parser\n"
                                    "OptionRange = 1:9999\n"
                                    "Value = %d\n"
                                    "8001%04X ????\n"
                                    "D0012340 0005\n"
                                    "50000402 0001\n"
                                    "80020000 0010\n"
                                    "E0012350 01\n"
                                    "3001A010 63\n\n",
                                    i / 16, i, i, 1 + i % 9999, 0xA000 + 2 * (i % 0x2000));
        if (text.size() + static_cast<std::size_t>(n) > fileSize) break;
        text.append(section, static_cast<std::size_t>(n));
    }
    text.resize(fileSize, '\n');
    return text;
}

// The most records a 1 MiB file can make: one empty section per three bytes.
std::string headersOnlyFile() {
    std::string text;
    while (text.size() + 3 <= fileSize) text += "[]\n";
    text.resize(fileSize, '\n');
    return text;
}

template <typename F>
void measure(char const* title, std::string const& text, int runs, F&& parse) {
    std::vector<double> ms;
    std::size_t records = 0;
    for (int run = 0; run <= runs; ++run) { // run 0 warms up
        auto const begin = std::chrono::steady_clock::now();
        records = parse(text);
        auto const end = std::chrono::steady_clock::now();
        if (run) ms.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    std::sort(ms.begin(), ms.end());
    double const median = ms[ms.size() / 2];
    double const megabytes = static_cast<double>(text.size()) / 1048576.0;
    std::printf("%-34s %8zu records  median %8.2f ms/parse  min %8.2f ms  %8.2f ms/MiB  %8.1f MiB/s\n", title, records,
                median, ms.front(), median / megabytes, megabytes / (median / 1000.0));
}

std::size_t engineParse(std::string const& text) {
    duskmere_cheat_set set{};
    if (!duskmere_cheats_parse(text.data(), text.size(), &set)) std::fputs("out of memory\n", stderr);
    std::size_t const count = set.count;
    duskmere_cheats_free(&set);
    return count;
}

std::size_t catalogueParse(std::string const& text) { return launcher::parseCheats(text).entries.size(); }

} // namespace

int main(int argc, char** argv) {
    std::string const typical = typicalFile();
    std::string const headers = headersOnlyFile();
    std::printf("record size %zu bytes\n", sizeof(duskmere_cheat));
    measure("engine, typical 1 MiB", typical, 20, engineParse);
    measure("catalogue (parseCheats), typical", typical, 20, catalogueParse);
    std::printf("1 MiB of empty sections would fill %.0f MiB of records",
                static_cast<double>(headers.size() / 3) * sizeof(duskmere_cheat) / 1048576.0);
    // Takes seconds and gigabytes, so only on request.
    if (argc > 1 && std::string(argv[1]) == "--worst") {
        std::printf("\n");
        measure("engine, 1 MiB of empty sections", headers, 1, engineParse);
    } else {
        std::printf(" (run with --worst to time it)\n");
    }
    return 0;
}
