#pragma once
// A fresh directory per test, removed with everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace actions_test {

class TempDir {
public:
    TempDir()
    {
        std::random_device seed;
        auto const base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto candidate = base / ("duskmere-actions-" + std::to_string(seed()));
            if (std::filesystem::create_directory(candidate)) {
                // The process runner is handed canonical absolute paths.
                path = std::filesystem::canonical(candidate);
                return;
            }
        }
        throw std::runtime_error("no temporary directory");
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::filesystem::path path;
};

inline void writeFile(std::filesystem::path const& file, std::string const& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

inline std::string readFile(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace actions_test
