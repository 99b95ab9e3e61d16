// A child that prints as fast as it can for SECONDS, its output going to
// the process log as a setup's does: prints how much it wrote, how large
// the log and its older part are at the end, and the largest the log was seen
// (sampled every millisecond).
//   bench_actions_log_flood [SECONDS]   (default 60)
#include "actions/process.hpp"
#include "actions/process_log.hpp"

#include <algorithm>
#include <atomic>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

// The child counts what it wrote into a file of its own, beside the log.

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string const seconds = argc > 1 ? argv[1] : "60";
    fs::path const ws = fs::temp_directory_path() / ("log-flood-" + std::to_string(::getpid()));
    fs::create_directories(ws);
    std::string const script = "import sys, time\n"
                               "line = b'compiling unit with some flags and a path/to/a/source/file.c\\n' * 1000\n"
                               "out, written, end = sys.stdout.buffer, 0, time.monotonic() + " +
                               seconds +
                               "\n"
                               "while time.monotonic() < end:\n"
                               "    written += out.write(line)\n"
                               "out.flush()\n"
                               "open('flood-bytes', 'w').write(str(written))\n";
    std::atomic<bool> done{false};
    std::uintmax_t peak = 0;
    std::thread sampler([&] {
        while (!done.load()) {
            std::error_code error;
            auto const now = fs::file_size(ws / "launcher-process.log", error);
            if (!error) peak = std::max(peak, now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto const started = std::chrono::steady_clock::now();
    launcher::Result const result = launcher::process_detail::run({"python3", "-c", script}, ws.string(), nullptr);
    done.store(true);
    sampler.join();
    double const took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::FILE* count = std::fopen((ws / "flood-bytes").c_str(), "r");
    unsigned long long bytes = 0;
    if (count != nullptr) {
        if (std::fscanf(count, "%llu", &bytes) != 1) bytes = 0;
        std::fclose(count);
    }
    auto const size = [&](char const* name) {
        std::error_code error;
        auto const value = fs::file_size(ws / name, error);
        return error ? 0ull : static_cast<unsigned long long>(value);
    };
    std::printf("flood: %.1f s, %.1f MiB written, status %d\n", took, static_cast<double>(bytes) / (1 << 20),
                result.status);
    std::printf("launcher-process.log: %.2f MiB, launcher-process.log.1: %.2f MiB\n",
                static_cast<double>(size("launcher-process.log")) / (1 << 20),
                static_cast<double>(size("launcher-process.log.1")) / (1 << 20));
    std::printf("largest launcher-process.log seen: %.2f MiB (cap %.0f MiB)\n", static_cast<double>(peak) / (1 << 20),
                static_cast<double>(launcher::process_log::cap) / (1 << 20));
    fs::remove_all(ws);
    return 0;
}
