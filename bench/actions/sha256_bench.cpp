// Hashes one 256 MiB file three ways in one run: the code path of
// launcher::ready (64 KiB pieces through psx_sha256), sha256sum and
// openssl dgst -sha256. Prints the best of three runs of each and the ratios.
// Usage: bench_actions_sha256 [size-in-MiB]
//        bench_actions_sha256_portable [size-in-MiB]   without the SHA extensions
#include "actions/readiness.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#ifdef BENCH_PORTABLE
// Here BENCH_PORTABLE changes only the heading that main prints; the timing code is the same in
// both variants.
#define BENCH_VARIANT " with the portable compression"
#else
#define BENCH_VARIANT ""
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Runs a tool with its output in a file and returns the first word it printed.
std::string runTool(std::vector<std::string> const& args, std::filesystem::path const& output) {
    // posix_spawnp wants a null-terminated array of char*. The pointers borrow the strings in
    // args, which must stay alive and unchanged until the spawn returns.
    std::vector<char*> argv;
    for (auto const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output. O_TRUNC clears what the previous round or tool
    // left, so an old digest can't be read as the new one.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int const spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so any nonzero value means there is no child
    // to wait for.
    if (spawned != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::ifstream in(output);
    std::string word;
    in >> word;
    // openssl prints "SHA2-256(file)= digest"
    if (word.find('(') != std::string::npos) in >> word;
    return word;
}

// The clock covers the whole call, so for the tools it includes starting the process and reading
// the output file back. digest is overwritten each round and keeps the last one.
double best(std::function<std::string()> const& hash, std::string& digest) {
    double fastest = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto const start = Clock::now();
        digest = hash();
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        fastest = std::min(fastest, seconds);
    }
    return fastest;
}

} // namespace

int main(int argc, char** argv) {
    long const mebibytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 256;
    auto const dir = std::filesystem::temp_directory_path() / ("duskmere-sha-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto const file = dir / "DuskmereGame";
    auto const output = dir / "tool-output";
    {
        std::mt19937_64 random(42);
        // 2^17 words of 8 bytes are 1 MiB, so each pass of the loop below writes one of the
        // requested mebibytes. The fixed seed gives the same content on every run.
        std::vector<std::uint64_t> chunk(1 << 17);
        // The enclosing block closes the stream, which flushes its buffer; without that the hashes
        // could start on a file still missing its end.
        std::ofstream out(file, std::ios::binary);
        for (long written = 0; written < mebibytes; ++written) {
            for (auto& word : chunk) word = random();
            out.write(reinterpret_cast<char const*>(chunk.data()), static_cast<std::streamsize>(chunk.size() * 8));
        }
    }
    // Warm the page cache so that every contender reads from memory.
    launcher::readiness_detail::fileDigest(file);

    std::string ours, coreutils, openssl;
    double const tOurs = best([&] { return launcher::readiness_detail::fileDigest(file); }, ours);
    double const tCoreutils = best([&] { return runTool({"sha256sum", file.string()}, output); }, coreutils);
    double const tOpenssl = best(
        [&] {
            return runTool({"openssl", "dgst", "-sha256", file.string()}, output);
        },
        openssl);

    double const mib = static_cast<double>(mebibytes);
    std::printf("SHA-256 of a %ld MiB file (page cache warm, best of 3)%s\n", mebibytes, BENCH_VARIANT);
    std::printf("  launcher::ready path  %7.3f s  %7.1f MiB/s\n", tOurs, mib / tOurs);
    std::printf("  sha256sum             %7.3f s  %7.1f MiB/s\n", tCoreutils, mib / tCoreutils);
    std::printf("  openssl dgst -sha256  %7.3f s  %7.1f MiB/s\n", tOpenssl, mib / tOpenssl);
    // A ratio of times, so lower is better for the launcher: 0.5 s against 1.0 s prints 0.50.
    std::printf("  ratio ours / sha256sum  %.2f  (goal: at most 1.00)\n", tOurs / tCoreutils);
    std::printf("  ratio ours / openssl    %.2f\n", tOurs / tOpenssl);
    // A tool that failed to run left an empty digest, which can't match a real one, so it shows as
    // DIFFER and exit status 1.
    bool const agree = ours == coreutils && ours == openssl;
    std::printf("  digests %s\n", agree ? "agree" : "DIFFER");

    // With an error code remove_all reports failure without throwing, so a failed cleanup leaves
    // the exit status to the digests.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return agree ? 0 : 1;
}
