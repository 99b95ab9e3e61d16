#pragma once
// A workspace for a fuzz target's saves, one per process. On a tmpfs where
// there is one: the saves fsync, and a disk would make every run wait.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzz_workspace {

namespace fs = std::filesystem;

class Workspace {
public:
    explicit Workspace(std::string const& name) {
        fs::path const base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = base / (name + "-" + std::to_string(getpid()));
        fs::create_directories(path / "build-release");
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    Workspace(Workspace const&) = delete;
    Workspace& operator=(Workspace const&) = delete;

    fs::path file(std::string const& name) const { return path / "build-release" / name; }

    void put(std::string const& name, char const* data, std::size_t size) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
    }

    std::string read(std::string const& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path path;
};

} // namespace fuzz_workspace
