#include "actions/setup_progress.hpp"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <fstream>
#include <utility>

namespace launcher {

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string setupStage(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);

    constexpr std::string_view prefix = "[setup ";
    if (line.size() < prefix.size() + 2 || line.substr(0, prefix.size()) != prefix) return {};
    std::string_view const rest = line.substr(prefix.size());

    std::size_t const close = rest.find("] ");
    std::size_t const slash = rest.find('/');
    if (close == std::string_view::npos || slash == std::string_view::npos || slash == 0 || slash + 1 >= close)
        return {};

    std::string_view const first = rest.substr(0, slash);
    std::string_view const second = rest.substr(slash + 1, close - slash - 1);
    std::string_view const text = rest.substr(close + 2);
    if (!allDigits(first) || !allDigits(second) || text.empty()) return {};

    std::string stage;
    stage.reserve(first.size() + second.size() + text.size() + 5);
    stage.append(first).append(" / ").append(second).append("  ").append(text);
    return stage;
}

SetupProgress::SetupProgress(std::filesystem::path logPath, Clock clockFunction)
    : path(std::move(logPath)),
      clock(clockFunction ? std::move(clockFunction)
                          : Clock([] { return static_cast<std::uint64_t>(SDL_GetTicks()); })) {}

void SetupProgress::restart() {
    std::ifstream log(path, std::ios::binary | std::ios::ate);
    offset = 0;
    if (log.is_open()) {
        std::streamoff const end = log.tellg();
        if (end > 0) offset = end;
    }
    stage = "Starting setup";
}

void SetupProgress::poll() {
    std::uint64_t const now = clock();
    if (now - lastPoll < 301) return;
    lastPoll = now;

    std::ifstream log(path, std::ios::binary);
    if (!log.is_open()) return;
    log.seekg(offset);
    std::string line;
    while (std::getline(log, line)) {
        std::string found = setupStage(line);
        if (!found.empty()) stage = std::move(found);
    }
}

} // namespace launcher
