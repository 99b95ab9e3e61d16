// A child saves all four stores in a loop, each round a new version; the
// parent kills it with SIGKILL at random moments. After every kill each file
// must hold one whole version: the last round the child finished, or the one
// it was in.
#include "input/line_files.hpp"
#include "store_versions.hpp"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using test_files::slurp;
using test_files::TempDir;
using Clock = std::chrono::steady_clock;

// A few hundred kills in 20 s; on a loaded machine or under the sanitizers,
// at least 50 and no more than a minute.
constexpr int wantedKills = 300;
constexpr int leastKills = 50;
constexpr auto timeLimit = std::chrono::seconds(20);
constexpr auto hardLimit = std::chrono::seconds(60);

// Reports on the pipe that it runs, then each finished round; never returns.
[[noreturn]] void saveForever(fs::path const& workspace, std::uint64_t first, int report) {
    try {
        std::uint64_t const none = first - 1;
        if (::write(report, &none, sizeof none) != static_cast<ssize_t>(sizeof none)) _exit(2);
        for (std::uint64_t k = first;; ++k) {
            store_versions::saveAll(workspace, k);
            if (::write(report, &k, sizeof k) != static_cast<ssize_t>(sizeof k)) _exit(2);
        }
    } catch (...) {
        _exit(3);
    }
}

// On a tmpfs where there is one: the reference saves only need the bytes.
std::string inMemory(std::string const& prefix) {
    return fs::is_directory("/dev/shm") ? (fs::path("/dev/shm") / prefix).string() : prefix;
}

// The bytes of every file of version k, from a clean save elsewhere. Each
// store writes the same bytes for a version whatever version it replaces,
// because every version changes every entry.
class Versions {
public:
    std::map<std::string, std::string> const& of(std::uint64_t k) {
        auto found = cache_.find(k);
        if (found != cache_.end()) return found->second;
        auto const workspace = scratch_.path / std::to_string(k);
        store_versions::saveAll(workspace, k);
        auto& files = cache_[k];
        for (auto const* name : store_versions::files) files[name] = slurp(workspace / "build-release" / name);
        fs::remove_all(workspace);
        return files;
    }

private:
    TempDir scratch_{inMemory("kills-reference")};
    std::map<std::uint64_t, std::map<std::string, std::string>> cache_;
};

// The stores' own readers accept what is there.
bool loads(fs::path const& workspace) {
    try {
        (void)launcher::load(workspace);
        (void)launcher::loadBindings(workspace);
        (void)launcher::loadKeyboard(workspace);
        (void)launcher::loadCheats(workspace);
        return true;
    } catch (std::exception const&) {
        return false;
    }
}

bool temporaryLeft(fs::path const& dir) {
    for (auto const& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".tmp") return true;
    return false;
}

} // namespace

TEST(StoreKills, EveryFileHoldsOneWholeVersionAfterAKill) {
    // On the disk, where most of a round is spent in fsync with a .tmp
    // file in place: the moments worth a kill.
    TempDir workspace("kills");
    test_files::put(workspace.path / "game.toml", "");
    auto const dir = workspace.path / "build-release";
    Versions versions;

    std::uint64_t finished = 0; // every file holds this version
    std::random_device seedSource;
    auto const seed = seedSource();
    std::mt19937 random(seed);
    // The delay before a kill is drawn from [0, 2 x span], the span tuned so
    // that the child finishes about one round per kill: it grows while kills
    // come before any round is done and shrinks while several are. Wall time
    // alone would not do: on a busy machine or under the sanitizers a child
    // may get little of the processor while the parent sleeps.
    double span = 1000.0; // microseconds
    auto delay = [&] {
        std::uniform_real_distribution<double> pick(0.0, 2.0 * span);
        return std::chrono::microseconds(static_cast<long>(pick(random)));
    };

    store_versions::saveAll(workspace.path, finished);
    std::uint64_t const firstVersion = finished;

    int kills = 0, survived = 0, lost = 0, temporaries = 0;
    auto const start = Clock::now();
    auto const more = [&] {
        auto const spent = Clock::now() - start;
        return kills < leastKills ? spent < hardLimit : kills < wantedKills && spent < timeLimit;
    };
    while (more()) {
        int report[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        pid_t const child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            saveForever(workspace.path, finished + 1, report[1]);
        }
        ::close(report[1]);
        // The delay starts once the child runs, so that the kills fall
        // into its saves and not into its start-up.
        std::uint64_t round = 0;
        ASSERT_EQ(::read(report[0], &round, sizeof round), static_cast<ssize_t>(sizeof round));
        std::this_thread::sleep_for(delay());
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself with status " << status;
        std::uint64_t const before = finished;
        while (::read(report[0], &round, sizeof round) == static_cast<ssize_t>(sizeof round)) finished = round;
        ::close(report[0]);
        ++kills;
        if (finished == before) span = std::min(span * 1.25, 1e6);
        if (finished >= before + 2) span *= 0.8;

        int const lostBefore = lost;
        auto const& previous = versions.of(finished);
        auto const& next = versions.of(finished + 1);
        for (auto const* name : store_versions::files) {
            auto const path = dir / name;
            auto const bytes = fs::is_regular_file(path) ? slurp(path) : std::string();
            bool const whole = !bytes.empty() && (bytes == previous.at(name) || bytes == next.at(name));
            if (!whole) {
                ++lost;
                ADD_FAILURE() << name << " after kill " << kills << " holds neither version " << finished << " nor "
                              << finished + 1 << " (seed " << seed << ")";
            }
        }
        if (!loads(workspace.path)) {
            ++lost;
            ADD_FAILURE() << "a store does not load after kill " << kills << " (seed " << seed << ")";
        }
        if (lost == lostBefore) ++survived;
        if (temporaryLeft(dir)) ++temporaries;

        // Every other kill, start-up clears what the kill left half done:
        // each file has just loaded whole, so its .tmp goes and it stays.
        // Otherwise the next save does.
        if (kills % 2 == 0) {
            std::map<std::string, std::string> whole;
            for (auto const* name : store_versions::files) whole[name] = slurp(dir / name);
            for (auto const* name : store_versions::files) launcher::binding_detail::removeInterruptedWrite(dir / name);
            EXPECT_FALSE(temporaryLeft(dir)) << "a .tmp file survived start-up after kill " << kills;
            for (auto const* name : store_versions::files)
                EXPECT_EQ(slurp(dir / name), whole[name]) << name << " changed at start-up after kill " << kills;
        }
        ++finished;
        store_versions::saveAll(workspace.path, finished);
        EXPECT_FALSE(temporaryLeft(dir)) << "a .tmp file survived the save after kill " << kills;
    }
    std::cout << "store kills: " << survived << " of " << kills << " kills survived, " << lost << " files lost; "
              << temporaries << " kills left a .tmp, each cleared by start-up or the next save; "
              << finished - firstVersion << " versions saved, kills drawn up to " << static_cast<long>(2 * span)
              << " us (seed " << seed << ")\n";
    EXPECT_GE(kills, leastKills) << "too few kills in a minute to say much";
}
