#pragma once
// A throw-away workspace directory with the helpers the store tests share.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace input_test {

namespace fs = std::filesystem;

inline std::string slurp(fs::path const& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Throws for a missing fixture, so a typo cannot turn a comparison into one
// of two empty texts.
inline std::string fixture(std::string const& name) {
    auto const path = fs::path(DUSKMERE_INPUT_FIXTURES) / name;
    if (!fs::is_regular_file(path)) throw std::runtime_error("missing fixture " + path.string());
    return slurp(path);
}

struct Workspace {
    fs::path path;

    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "input-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    Workspace(Workspace const&) = delete;
    Workspace& operator=(Workspace const&) = delete;

    fs::path file(std::string const& name) const { return path / "build-release" / name; }

    void put(std::string const& name, std::string const& text) const {
        fs::create_directories(path / "build-release");
        std::ofstream(file(name), std::ios::binary) << text;
    }

    std::string read(std::string const& name) const { return slurp(file(name)); }
};

} // namespace input_test
