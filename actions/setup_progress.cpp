#include "actions/setup_progress.hpp"

#include "files/regular_file.hpp"

#include "ui/translate.hpp"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

namespace {

constexpr std::size_t readBlock = 256 * 1024;
constexpr std::string_view progressStart = "[setup ";

// Changes each time the log is moved to its older part, which is written
// anew and renamed into place.
std::uint64_t identity(std::filesystem::path const& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::uint64_t>(info.st_ino) * 1000003u ^
           static_cast<std::uint64_t>(info.st_ctim.tv_sec) * 1000u ^ static_cast<std::uint64_t>(info.st_ctim.tv_nsec);
}

std::filesystem::path olderPart(std::filesystem::path const& log) {
    std::filesystem::path older = log;
    older += ".1";
    return older;
}

} // namespace

void SetupProgress::restart() {
    offset = 0;
    partial.clear();
    behind = false;
    // Opened as every reader opens the player's files: whatever stands at
    // the log's path, a poll in the frame loop never blocks on it.
    if (file_detail::OpenFile const log = file_detail::openRegular(path); log.fd >= 0)
        offset = static_cast<std::streamoff>(log.size);
    olderIdentity = identity(olderPart(path));
    stage = N_("Starting setup");
}

void SetupProgress::poll() {
    std::uint64_t const now = clock();
    if (!behind && now - lastPoll < 301) return;
    lastPoll = now;
    behind = false;

    std::size_t budget = maxPollBytes;
    // Moved to the older part since the last poll: its unread end first,
    // then the log from its start.
    std::uint64_t const older = identity(olderPart(path));
    if (older != olderIdentity) {
        olderIdentity = older;
        if (file_detail::OpenFile const moved = file_detail::openRegular(olderPart(path)); moved.fd >= 0)
            budget = readFrom(moved.fd, budget);
        offset = 0;
    }
    file_detail::OpenFile const log = file_detail::openRegular(path);
    if (log.fd < 0) return;
    // Shorter than what was read: it was moved, and the older part changed
    // again since it was looked at; its start is read.
    if (static_cast<std::streamoff>(log.size) < offset) offset = 0;
    budget = readFrom(log.fd, budget);
    behind = budget == 0;
    // The line still being written counts as it stands; the poll that sees
    // its end looks at it again, complete.
    if (!partial.empty()) line(partial);
}

std::size_t SetupProgress::readFrom(int fd, std::size_t budget) {
    std::vector<char> block(readBlock);
    while (budget > 0) {
        ssize_t const got = ::pread(fd, block.data(), std::min(block.size(), budget), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        take(std::string_view(block.data(), static_cast<std::size_t>(got)));
        offset += got;
        budget -= static_cast<std::size_t>(got);
    }
    return budget;
}

// Splits what was read into lines, carrying a line without its end over to
// the next read. Only lines that begin like a progress line are looked at:
// they are found by searching for the prefix, so plain output costs no more
// than the search, however short its lines.
void SetupProgress::take(std::string_view bytes) {
    if (!partial.empty()) {
        std::size_t const end = bytes.find('\n');
        std::string_view const rest = bytes.substr(0, end);
        partial.append(rest.substr(0, maxLine - std::min(maxLine, partial.size())));
        if (end == std::string_view::npos) return;
        line(partial);
        partial.clear();
        bytes.remove_prefix(end + 1);
    }

    void const* const lastFeed = ::memrchr(bytes.data(), '\n', bytes.size());
    if (lastFeed != nullptr) {
        auto const lastEnd = static_cast<std::size_t>(static_cast<char const*>(lastFeed) - bytes.data());
        std::string_view const whole = bytes.substr(0, lastEnd + 1); // whole lines only
        if (whole.substr(0, progressStart.size()) == progressStart) line(whole.substr(0, whole.find('\n')));
        std::size_t from = 0;
        while (from < whole.size()) {
            void const* const hit = ::memmem(whole.data() + from, whole.size() - from, "\n[setup ", 8);
            if (hit == nullptr) break;
            std::size_t const start = static_cast<std::size_t>(static_cast<char const*>(hit) - whole.data()) + 1;
            std::size_t const end = whole.find('\n', start);
            line(whole.substr(start, end - start));
            from = end;
        }
        bytes.remove_prefix(lastEnd + 1);
    }
    partial.assign(bytes.substr(0, maxLine));
}

void SetupProgress::line(std::string_view bytes) {
    std::string found = setupStage(bytes.substr(0, maxLine));
    if (!found.empty()) stage = std::move(found);
}

} // namespace launcher
