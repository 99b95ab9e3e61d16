// Any bytes as a settings file: parsing may refuse them, but reading must
// never crash and never accept a value outside its range.
#include "settings/game_environment.hpp"
#include "settings/settings.hpp"
#include "settings/settings_file.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static std::filesystem::path const file =
        std::filesystem::temp_directory_path() / ("fuzz-settings-" + std::to_string(getpid()) + ".toml");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    toml::value document;
    try {
        document = launcher::parse(file);
    } catch (toml::syntax_error const&) {
        return 0;
    }
    launcher::Settings settings;
    launcher::overlay(settings, document);
    if (!launcher::invalidSetting(settings).empty()) std::abort();
    (void)launcher::gameEnvironment(settings, "");
    return 0;
}
