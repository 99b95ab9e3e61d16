#include "line_files.hpp"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace launcher::binding_detail {

std::vector<std::string> lines(std::filesystem::path const& path) {
    std::string const error = "Cannot read " + path.filename().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (std::filesystem::exists(std::filesystem::status(path))) throw std::runtime_error(error);
        return {};
    }
    std::vector<std::string> result;
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    if (!in.eof()) throw std::runtime_error(error);
    // A directory opens fine as an ifstream on Linux and then fails on the
    // first read with badbit set and eof clear, which the check above catches.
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

namespace {

[[noreturn]] void throwErrno(char const* what, std::filesystem::path const& path) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// The stream API cannot fsync, so the descriptor is reopened for it.
void syncFile(std::filesystem::path const& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throwErrno("Cannot open for syncing", path);
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        throwErrno("Cannot write to disk", path);
    }
    ::close(fd);
}

// Best effort: some file systems refuse fsync on a directory, and the file
// itself is already safe by then.
void syncDirectory(std::filesystem::path const& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

void writeText(std::filesystem::path const& path, std::string const& text) {
    auto const parent = path.parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    auto tmp = path;
    tmp += ".tmp";
    try {
        {
            std::ofstream out;
            out.exceptions(std::ios::failbit | std::ios::badbit);
            out.open(tmp, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.flush();
            out.close();
        }
        syncFile(tmp);
        std::filesystem::rename(tmp, path);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        throw;
    }
    syncDirectory(parent);
}

} // namespace launcher::binding_detail
