#pragma once
// What a child process saw of its environment, and what the launcher has,
// as name-to-value maps that compare directly.
#include <SDL3/SDL.h>

#include <algorithm>
#include <map>
#include <string>

namespace actions_test {

// The NUL-separated entries of a /proc/PID/environ copy.
inline std::map<std::string, std::string> parseEnviron(std::string const& bytes) {
    std::map<std::string, std::string> variables;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t const end = std::min(bytes.find('\0', at), bytes.size());
        std::string const entry = bytes.substr(at, end - at);
        std::size_t const equals = entry.find('=');
        variables[entry.substr(0, equals)] = equals == std::string::npos ? "" : entry.substr(equals + 1);
        at = end + 1;
    }
    return variables;
}

inline std::map<std::string, std::string> launcherEnvironment() {
    std::map<std::string, std::string> variables;
    char** const all = SDL_GetEnvironmentVariables(SDL_GetEnvironment());
    for (char** entry = all; entry != nullptr && *entry != nullptr; ++entry) {
        std::string const text = *entry;
        std::size_t const equals = text.find('=');
        variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    SDL_free(all);
    return variables;
}

} // namespace actions_test
