/*
 * Reads whole files as lines and writes them back without dropping what another program saved in
 * between. A save goes through replaceUnchanged, which reads, hands the contents to the caller's
 * merge and writes only while the file is still the one it read. The line variant runs the same
 * loop between splitLines and joinLines.
 */
#include "line_files.hpp"
#include "ui/translate.hpp"

#include "files/regular_file.hpp"

#include <stdexcept>
#include <string_view>

namespace launcher::binding_detail {

std::vector<std::string> lines(std::filesystem::path const& path) {
    auto const contents = file_detail::readRegular(path, maxLineFile);
    if (contents.problem == file_detail::Problem::missing) return {};
    if (contents.problem != file_detail::Problem::none)
        throw std::runtime_error(file_detail::cannotRead(path.filename().string(), contents, maxLineFile));
    return splitLines(contents.bytes);
}

void writeLines(std::filesystem::path const& path, std::vector<std::string> const& lines) {
    writeText(path, joinLines(lines));
}

// A final '\n' ends the last line and starts no empty one: "a\n\nb" and "a\n\nb\n" both give "a",
// "", "b", and joinLines writes either back with the newline at the end.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> result;
    while (!text.empty()) {
        auto const end = text.find('\n');
        result.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return result;
}

std::string joinLines(std::vector<std::string> const& lines) {
    std::string text;
    for (auto const& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string replaceUnchanged(std::filesystem::path const& path,
                             std::function<std::string(file_detail::Contents const&)> const& merge) {
    // merge runs again on each retry with fresh contents, so whatever it stores outside itself has
    // to cope with several calls.
    for (int attempt = 0; attempt < saveTries; ++attempt) {
        auto const contents = file_detail::readRegular(path, maxLineFile);
        auto text = merge(contents);
        if (writeTextIfUnchanged(path, text, contents.identity)) return text;
    }
    throw std::runtime_error(fillIn(_("Cannot save %1$s: another program kept changing it while it was saved. "
                                      "Close that program or try again."),
                                    {path.filename().string()}));
}

std::vector<std::string>
replaceUnchangedLines(std::filesystem::path const& path,
                      std::function<std::vector<std::string>(std::vector<std::string> const&)> const& merge) {
    auto const text = replaceUnchanged(path, [&](file_detail::Contents const& contents) {
        // A missing file goes on as no lines, so the merge can create it; other problems throw out
        // of the retry loop before anything is written.
        if (contents.problem != file_detail::Problem::none && contents.problem != file_detail::Problem::missing)
            throw std::runtime_error(file_detail::cannotRead(path.filename().string(), contents, maxLineFile));
        return joinLines(merge(splitLines(contents.bytes)));
    });
    return splitLines(text);
}

} // namespace launcher::binding_detail
