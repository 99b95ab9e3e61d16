// How long the readiness check of one workspace takes on its own: the part
// of start-up that hashes the installed game.
#include "actions/readiness.hpp"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ready-time WORKSPACE\n");
        return 2;
    }
    auto const start = std::chrono::steady_clock::now();
    bool const ready = launcher::ready(argv[1]);
    auto const elapsed = std::chrono::steady_clock::now() - start;
    std::printf("ready %d ms %.1f\n", ready ? 1 : 0, std::chrono::duration<double, std::milli>(elapsed).count());
    return ready ? 0 : 1;
}
