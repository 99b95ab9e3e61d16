#pragma once
// A throw-away workspace directory with the helpers the store tests share.
#include "tests/support/test_files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace input_test {

namespace fs = std::filesystem;

using test_files::slurp;

// Throws for a missing fixture, so a typo cannot turn a comparison into one
// of two empty texts.
inline std::string fixture(std::string const& name) {
    auto const path = fs::path(DUSKMERE_INPUT_FIXTURES) / name;
    if (!fs::is_regular_file(path)) throw std::runtime_error("missing fixture " + path.string());
    return slurp(path);
}

struct Workspace : test_files::TempDir {
    Workspace() : TempDir("input") {}

    fs::path file(std::string const& name) const { return path / "build-release" / name; }

    void put(std::string const& name, std::string const& text) const { test_files::put(file(name), text); }

    std::string read(std::string const& name) const { return slurp(file(name)); }
};

} // namespace input_test
