#include "line_files.hpp"

#include "files/regular_file.hpp"

#include <stdexcept>
#include <string_view>

namespace launcher::binding_detail {

std::vector<std::string> lines(std::filesystem::path const& path) {
    auto const contents = file_detail::readRegular(path, maxLineFile);
    if (contents.problem == file_detail::Problem::missing) return {};
    if (contents.problem != file_detail::Problem::none)
        throw std::runtime_error(file_detail::cannotRead(path.filename().string(), contents, maxLineFile));
    std::vector<std::string> result;
    std::string_view rest = contents.bytes;
    while (!rest.empty()) {
        auto const end = rest.find('\n');
        result.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return result;
}

void writeLines(std::filesystem::path const& path, std::vector<std::string> const& lines) {
    std::string text;
    for (auto const& line : lines) {
        text += line;
        text += '\n';
    }
    writeText(path, text);
}

} // namespace launcher::binding_detail
