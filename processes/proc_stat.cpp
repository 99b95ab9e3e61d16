#include "processes/proc_stat.hpp"

#include "files/descriptor.hpp"

#include <cerrno>
#include <charconv>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace launcher::processes {

namespace {

// The next space-separated field of `rest`, which loses it.
std::string_view field(std::string_view& rest) {
    std::size_t const start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    std::size_t const end = rest.find(' ');
    std::string_view const value = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return value;
}

template <typename Number>
bool number(std::string_view text, Number& value) {
    if (text.empty()) return false;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::optional<Stat> parseStat(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\0')) line.remove_suffix(1);
    std::size_t const open = line.find(" (");
    std::size_t const close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    Stat stat;
    if (!number(line.substr(0, open), stat.pid)) return std::nullopt;
    // Fields after the name: the state is the third field of the line, then
    // the parent, the group and the session; the start time is the 22nd.
    std::string_view rest = line.substr(close + 1);
    std::string_view const state = field(rest);
    if (state.size() != 1) return std::nullopt;
    stat.state = state.front();
    if (!number(field(rest), stat.parent) || !number(field(rest), stat.group) || !number(field(rest), stat.session))
        return std::nullopt;
    for (int index = 7; index < 22; ++index)
        if (field(rest).empty()) return std::nullopt;
    if (!number(field(rest), stat.started)) return std::nullopt;
    return stat;
}

std::optional<Stat> readStat(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    std::string const path = "/proc/" + std::to_string(pid) + "/stat";
    file_detail::Descriptor const fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    // The line is a few hundred bytes: the name is at most 64 (a kernel
    // thread's), the 50-odd numbers at most 20 digits each.
    char buffer[2048];
    ssize_t got = 0;
    while ((got = ::read(fd.get(), buffer, sizeof buffer)) < 0 && errno == EINTR) {}
    if (got <= 0) return std::nullopt;
    return parseStat(std::string_view(buffer, static_cast<std::size_t>(got)));
}

std::uint64_t startTime(pid_t pid) {
    std::optional<Stat> const stat = readStat(pid);
    return stat && !stat->ended() ? stat->started : 0;
}

} // namespace launcher::processes
