// Applying a choices file that ticks every cheat of a generated catalogue,
// for growing numbers of cheats: the launcher's matching by name beside the
// line-after-line matching it replaced, in one run. Linear means that the
// time per cheat stays flat as the catalogue grows. Then the worst shapes for
// a matching by name: a million lines against the largest catalogue, and
// every cheat and every line sharing one name. Not a test: no figure here can
// fail a build.
//   --before-all  also time the line-after-line matching on the largest
//                 catalogues (about a minute)
#include "cheats/catalogue.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Apply = void (*)(launcher::Cheats&, std::vector<std::string> const&);

// Usable cheats with a range, every name distinct, as an imported file has
// them; a choices line for each, with its value, as a save writes them.
struct Case {
    launcher::Cheats cheats;
    std::vector<std::string> lines;
};

Case distinctNames(std::size_t count) {
    std::string text;
    Case c;
    for (std::size_t i = 0; i < count; ++i) {
        std::string const name = "Group " + std::to_string(i / 16) + "\\Cheat " + std::to_string(i);
        text += '[' + name + "]\nOptionRange = 0:99999\n8001A000 ????\n";
        c.lines.push_back(name + '\t' + std::to_string(i % 100000));
    }
    c.cheats = launcher::parseCheats(std::move(text));
    return c;
}

// Every cheat named alike, and every line naming it with a value none of them
// may take: each line meets every cheat.
Case oneName(std::size_t cheats, std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < cheats; ++i) text += "[Max HP]\nOptionRange = 0:10\n8001A000 ????\n";
    Case c;
    c.cheats = launcher::parseCheats(std::move(text));
    for (std::size_t i = 0; i < lines; ++i) c.lines.push_back("Max HP\t" + std::to_string(11 + i));
    return c;
}

// The fastest of `runs` applications to fresh copies of the catalogue: on a
// shared machine the others measure the neighbours too.
double timeApply(Case const& c, Apply apply, int runs) {
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        launcher::Cheats cheats = c.cheats;
        auto const begin = std::chrono::steady_clock::now();
        apply(cheats, c.lines);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms.front();
}

void row(char const* shape, std::size_t cheats, std::size_t lines, char const* apply, double ms) {
    std::printf("%-14s %8zu %9zu  %-14s %10.2f %10.1f\n", shape, cheats, lines, apply, ms,
                ms * 1e6 / static_cast<double>(cheats + lines));
}

} // namespace

int main(int argc, char** argv) {
    bool const beforeAll = argc > 1 && std::string(argv[1]) == "--before-all";
    Apply const byName = launcher::cheat_detail::applyChoices;
    Apply const lineByLine = launcher::cheat_detail::applyChoicesLineByLine;

    std::printf("%-14s %8s %9s  %-14s %10s %10s\n", "shape", "cheats", "lines", "matching", "best ms", "ns/item");
    double smallest = 0;
    double largest = 0;
    for (std::size_t count : {2000u, 5000u, 10000u, 20000u, 45590u}) {
        Case const c = distinctNames(count);
        double const ms = timeApply(c, byName, 9);
        row("all ticked", count, c.lines.size(), "by name", ms);
        if (count == 2000) smallest = ms / 4000.0;
        if (count == 45590) largest = ms / 91180.0;
        if (count <= 10000 || beforeAll)
            row("all ticked", count, c.lines.size(), "line by line", timeApply(c, lineByLine, 1));
    }
    // Small sizes are noisy where fresh allocations fault their pages in
    // slowly (a virtual machine): read the trend, not one row.
    std::printf("time per item, 45,590 cheats against 2,000: %.2f (linear: stays near 1; line after line: grows "
                "with the count)\n",
                largest / smallest);

    Case million = distinctNames(45590);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < 1000000; ++i) lines.push_back(million.lines[i % million.lines.size()]);
    million.lines = std::move(lines);
    row("million lines", 45590, million.lines.size(), "by name", timeApply(million, byName, 3));

    Case const shared = oneName(20000, 20000);
    row("one name", 20000, 20000, "by name", timeApply(shared, byName, 3));
    if (beforeAll) row("one name", 20000, 20000, "line by line", timeApply(shared, lineByLine, 1));
    return 0;
}
