// The nesting count against toml11 itself: the document toml11 makes of any
// text the count lets through is never deeper than counted, so the limit
// really bounds what toml11 recurses through.
#include "settings/settings_file.hpp"
#include "toml_depth.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    namespace detail = launcher::settings_detail;
    std::string text(reinterpret_cast<char const*>(data), size);
    auto const found = detail::nesting(text, detail::maxNesting);
    if (found.offset != std::string::npos) {
        if (found.depth != detail::maxNesting + 1) std::abort();
        return 0;
    }
    if (found.depth > detail::maxNesting) std::abort();
    try {
        auto const document = detail::parseText(std::move(text), "fuzz.toml");
        if (toml_depth::depth(document) > found.depth) std::abort();
    } catch (toml::syntax_error const&) {}
    return 0;
}
