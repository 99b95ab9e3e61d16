#pragma once
// Throw-away directories and whole-file reads and writes, shared by the tests
// of every store.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace test_files {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it afterwards. The path is
// canonical, as the launcher's absolute workspace path would be.
class TempDir {
public:
    explicit TempDir(std::string const& prefix = "duskmere") {
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
        path = fs::canonical(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        // A test may have taken permissions away to provoke a failure.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    fs::path path;
};

inline std::string slurp(fs::path const& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing parent directories; throws when the file cannot be written.
inline void put(fs::path const& file, std::string const& bytes) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

} // namespace test_files
