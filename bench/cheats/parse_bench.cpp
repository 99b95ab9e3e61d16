// Builds the catalogue from generated 1 MiB cheat files, the largest the
// launcher accepts: a typical file and the worst one (the most sections a
// 1 MiB file can hold). Prints the launcher's section-by-section parse beside
// the whole-file parse it replaced, in one run. Not a test: no figure here
// can fail a build.
//
// Each row runs in a fresh child process, so no row inherits another's heap.
// The child resets its peak resident set size to the current one (writing 5
// to /proc/self/clear_refs), reads VmRSS as its baseline, parses once, and
// reads VmHWM while the catalogue is still alive: "peak" is that difference,
// everything the first parse made resident at its highest point. The times
// are of parseCheats alone: the text is copied before the clock starts, and
// the catalogue is destroyed after it stops.
#include "cheats/catalogue.hpp"
#include "cheats/cheats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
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

// The most sections a 1 MiB file can hold: an empty one per three bytes.
std::string worstFile() {
    std::string text;
    while (text.size() + 3 <= fileSize) text += "[]\n";
    text.resize(fileSize, '\n');
    return text;
}

using Parse = launcher::Cheats (*)(std::string);

struct Row {
    std::size_t entries = 0;
    double baselineMiB = 0;
    double peakMiB = 0; // above the baseline
    double firstMs = 0;
    double medianMs = 0;
    int runs = 0;
    bool ok = false;
};

// Kilobytes of one "Vm...:" line of /proc/self/status, or -1.
long statusKiB(char const* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t const keyLength = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, keyLength, key) == 0) return std::stol(line.substr(keyLength + 1));
    return -1;
}

bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

double msSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

Row measureHere(std::string const& text, Parse parse, int runs) {
    Row row;
    std::vector<double> ms;
    {
        std::string copy = text;
        if (!resetPeak()) return row;
        long const baseline = statusKiB("VmRSS:");
        auto const begin = std::chrono::steady_clock::now();
        launcher::Cheats const cheats = parse(std::move(copy));
        ms.push_back(msSince(begin));
        long const peak = statusKiB("VmHWM:");
        if (baseline < 0 || peak < 0) return row;
        row.entries = cheats.entries.size();
        row.baselineMiB = static_cast<double>(baseline) / 1024.0;
        row.peakMiB = static_cast<double>(peak - baseline) / 1024.0;
    }
    for (int run = 1; run < runs; ++run) {
        std::string copy = text;
        auto const begin = std::chrono::steady_clock::now();
        launcher::Cheats const cheats = parse(std::move(copy));
        ms.push_back(msSince(begin));
    }
    row.firstMs = ms.front();
    std::sort(ms.begin(), ms.end());
    row.medianMs = ms[ms.size() / 2];
    row.runs = runs;
    row.ok = true;
    return row;
}

Row measure(std::string const& text, Parse parse, int runs) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    std::fflush(stdout);
    pid_t const child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(channel[0]);
        Row const row = measureHere(text, parse, runs);
        bool const sent = write(channel[1], &row, sizeof row) == static_cast<ssize_t>(sizeof row);
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    Row row;
    if (read(channel[0], &row, sizeof row) != static_cast<ssize_t>(sizeof row)) row = {};
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return row;
}

void print(char const* file, char const* parse, Row const& row) {
    if (!row.ok) {
        std::printf("%-9s %-20s  measurement failed (no /proc/self/clear_refs?)\n", file, parse);
        return;
    }
    std::printf("%-9s %-20s %8zu %10.1f %10.1f %5d %10.1f %10.1f\n", file, parse, row.entries, row.firstMs,
                row.medianMs, row.runs, row.peakMiB, row.baselineMiB);
}

char const* verdict(bool met) { return met ? "met" : "MISSED"; }

} // namespace

int main(int argc, char** argv) {
    bool const worstWhole = argc > 1 && std::string(argv[1]) == "--worst";
    std::string const typical = typicalFile();
    std::string const worst = worstFile();
    Parse const whole = launcher::cheat_detail::parseWholeText;
    Parse const sections = launcher::parseCheats;

    std::printf("engine record %zu bytes; every row in a fresh process; peak = VmHWM above VmRSS at the start\n",
                sizeof(duskmere_cheat));
    std::printf("%-9s %-20s %8s %10s %10s %5s %10s %10s\n", "1 MiB", "parse", "entries", "first ms", "median ms",
                "runs", "peak MiB", "base MiB");
    Row const typicalWhole = measure(typical, whole, 20);
    print("typical", "whole file (before)", typicalWhole);
    Row const typicalSections = measure(typical, sections, 20);
    print("typical", "section by section", typicalSections);
    Row worstWholeRow;
    if (worstWhole) {
        // Seconds and about 2 GiB, so only on request.
        worstWholeRow = measure(worst, whole, 1);
        print("worst", "whole file (before)", worstWholeRow);
    } else {
        std::printf("%-9s %-20s  skipped: seconds and 2 GiB, run with --worst\n", "worst", "whole file (before)");
    }
    Row const worstSections = measure(worst, sections, 5);
    print("worst", "section by section", worstSections);

    if (typicalWhole.ok && typicalSections.ok) {
        double const speedup = typicalWhole.medianMs / typicalSections.medianMs;
        std::printf("\ntypical: %.1fx faster by median (goal at least 10x: %s)\n", speedup, verdict(speedup >= 10.0));
    }
    if (worstSections.ok) {
        std::printf("worst: first parse %.1f ms (goal under 1000 ms: %s)", worstSections.firstMs,
                    verdict(worstSections.firstMs < 1000.0));
        if (worstWholeRow.ok) std::printf(", %.0fx faster than before", worstWholeRow.firstMs / worstSections.firstMs);
        std::printf("\n");
    }
    if (typicalSections.ok && worstSections.ok) {
        double const peak = std::max(typicalSections.peakMiB, worstSections.peakMiB);
        std::printf("peak above baseline: at most %.1f MiB (goal under 64 MiB: %s)\n", peak, verdict(peak < 64.0));
    }
    return 0;
}
