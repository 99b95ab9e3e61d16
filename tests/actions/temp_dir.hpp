#pragma once
// The action tests' names for the shared test file helpers.
#include "tests/support/test_files.hpp"

namespace actions_test {

using test_files::TempDir;

inline void writeFile(std::filesystem::path const& file, std::string const& bytes) { test_files::put(file, bytes); }
inline std::string readFile(std::filesystem::path const& file) { return test_files::slurp(file); }

} // namespace actions_test
