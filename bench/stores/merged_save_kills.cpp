// Kills during the saves the launcher really makes: a child merges and saves
// the four stores in a loop (each round a new version over the last, as the
// save action does), while a second child keeps writing the settings file as
// another program would; the parent kills the saver with SIGKILL at random
// moments. After every kill each store must load and hold one whole version,
// and the other program's lines and the player's comments must still be in
// the settings file. Prints the kills, the files torn and the lines lost.
//   bench_stores_merged_save_kills [KILLS]   (default 200)
#include "actions/stores.hpp"
#include "settings/settings_file.hpp"
#include "tests/stores/store_versions.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

launcher::Stores version(std::uint64_t k) {
    return {store_versions::settings(k), store_versions::bindings(k), store_versions::keyboard(k),
            store_versions::cheats(k)};
}

std::string slurp(fs::path const& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void saveForever(fs::path const& workspace, std::uint64_t first, int report) {
    try {
        std::uint64_t const none = first - 1;
        if (::write(report, &none, sizeof none) != static_cast<ssize_t>(sizeof none)) _exit(2);
        for (std::uint64_t k = first;; ++k) {
            (void)launcher::saveMerged(workspace, version(k - 1), version(k));
            if (::write(report, &k, sizeof k) != static_cast<ssize_t>(sizeof k)) _exit(2);
        }
    } catch (std::exception const& e) {
        std::fprintf(stderr, "saver: %s\n", e.what());
        _exit(3);
    }
}

// Another program: appends a key of its own under a table of its own, in
// place, every few milliseconds. Each line it wrote must survive.
[[noreturn]] void otherWriter(fs::path const& settings) {
    for (std::uint64_t n = 0;; ++n) {
        {
            std::ofstream out(settings, std::ios::binary | std::ios::app);
            out << "\n[other_" << n << "]\nvalue = " << n << "\n";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

// The stores are saved one after another, so after a kill each one on its
// own holds the round finished or the one under way.
int tornStores(launcher::Stores const& now, launcher::Stores const& a, launcher::Stores const& b) {
    auto ticks = [](launcher::Cheats const& c) {
        std::string s = c.text;
        for (auto const& e : c.entries) s += (e.enabled ? "1" : "0") + std::to_string(e.value) + e.name;
        return s;
    };
    int torn = 0;
    if (!(now.settings == a.settings) && !(now.settings == b.settings)) ++torn;
    if (!(now.bindings == a.bindings) && !(now.bindings == b.bindings)) ++torn;
    if (!(now.keyboard == a.keyboard) && !(now.keyboard == b.keyboard)) ++torn;
    if (ticks(now.cheats) != ticks(a.cheats) && ticks(now.cheats) != ticks(b.cheats)) ++torn;
    return torn;
}

} // namespace

int main(int argc, char** argv) {
    int const wanted = argc > 1 ? std::atoi(argv[1]) : 200;
    char pattern[] = "/tmp/merged-kills-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    fs::path const workspace = pattern;
    { std::ofstream(workspace / "game.toml") << ""; }
    fs::create_directories(workspace / "build-release");
    auto const settings = workspace / "build-release" / "settings.toml";
    std::string const comment = "# The player's own note, kept by every save.\n";
    { std::ofstream(settings) << comment; }
    store_versions::saveAll(workspace, 0);
    { std::ofstream(settings, std::ios::app) << "\n" << comment; }

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(0, 4000); // microseconds
    std::uint64_t finished = 0;
    int kills = 0, torn = 0, notLoading = 0, linesLost = 0, saverFailures = 0;
    std::set<std::uint64_t> lostTables;
    auto const start = std::chrono::steady_clock::now();

    pid_t const other = ::fork();
    if (other == 0) otherWriter(settings);

    while (kills < wanted) {
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) return 1;
        pid_t const child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            saveForever(workspace, finished + 1, report[1]);
        }
        ::close(report[1]);
        std::uint64_t round = 0;
        if (::read(report[0], &round, sizeof round) != static_cast<ssize_t>(sizeof round)) return 1;
        std::this_thread::sleep_for(std::chrono::microseconds(pick(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) ++saverFailures;
        while (::read(report[0], &round, sizeof round) == static_cast<ssize_t>(sizeof round)) finished = round;
        ::close(report[0]);
        ++kills;

        // Paused while the files are judged, so what is read is what the kill left.
        ::kill(other, SIGSTOP);
        try {
            auto const now = launcher::loadStores(workspace);
            torn += tornStores(now, version(finished), version(finished + 1));
        } catch (std::exception const&) {
            ++notLoading;
        }
        auto const text = slurp(settings);
        if (text.rfind(comment, 0) != 0) {
            ++linesLost;
        }
        // Every table the other program wrote so far is still there: the
        // numbers run without a gap up to the last one.
        for (std::uint64_t n = 0;; ++n) {
            if (text.find("[other_" + std::to_string(n) + "]\n") != std::string::npos) continue;
            if (text.find("[other_" + std::to_string(n + 1) + "]\n") == std::string::npos) break;
            if (lostTables.insert(n).second) ++linesLost;
        }
        // Bring every file to the version the next saver merges from.
        (void)launcher::saveMerged(workspace, version(finished), version(finished + 1));
        ++finished;
        ::kill(other, SIGCONT);
    }
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    auto const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("merged-save kills: %d kills in %.1f s, %llu versions saved; torn: %d, not loading: %d, "
                "comments lost or other program's tables lost: %d, saver failures: %d\n",
                kills, seconds, static_cast<unsigned long long>(finished), torn, notLoading, linesLost, saverFailures);
    fs::remove_all(workspace);
    return torn + notLoading + linesLost + saverFailures == 0 ? 0 : 1;
}
