// Whatever toml11 accepts, the text a save writes for it must parse again
// and come out the same when written a second time; otherwise the next
// start-up would set the player's file aside as corrupt. The same holds for
// the save that edits the player's text in place.
#include "settings/settings_file.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static std::filesystem::path const file =
        std::filesystem::temp_directory_path() / ("fuzz-roundtrip-" + std::to_string(getpid()) + ".toml");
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
    std::string const written = launcher::settings_detail::formatDocument(document);
    toml::value reread;
    try {
        std::istringstream in(written);
        reread = toml::parse(in, "written.toml");
    } catch (toml::syntax_error const& e) {
        std::fprintf(stderr, "written text does not parse:\n%s\n%s\n", written.c_str(), e.what());
        std::abort();
    }
    if (launcher::settings_detail::formatDocument(reread) != written) {
        std::fprintf(stderr, "second write differs:\n%s\n", written.c_str());
        std::abort();
    }
    std::string original;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        original = bytes.str();
    }
    try {
        launcher::settings_detail::assign(document, launcher::Settings{});
    } catch (toml::type_error const&) {
        return 0; // an owned table that is not a table: the save refuses it
    }
    std::string const edited = launcher::settings_detail::documentText(&original, document, launcher::Settings{});
    try {
        (void)launcher::settings_detail::parseText(edited, "edited.toml");
    } catch (toml::syntax_error const& e) {
        std::fprintf(stderr, "edited text does not parse:\n%s\n%s\n", edited.c_str(), e.what());
        std::abort();
    }
    return 0;
}
