// Every step of every store's write made to fail in turn, through the
// link-time seam of fault_seam.c.
#include "store_versions.hpp"
#include "tests/stores/fault_seam.h"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using test_files::slurp;
using test_files::TempDir;

struct Store {
    char const* name;
    // The files this store writes, in its order of writing.
    std::vector<char const*> files;
    std::function<void(fs::path const&, std::uint64_t)> save;
};

std::vector<Store> const stores = {
    {"settings", {"settings.toml"}, [](auto const& w, auto k) { launcher::save(w, store_versions::settings(k)); }},
    {"bindings", {"input.ini"}, [](auto const& w, auto k) { launcher::saveBindings(w, store_versions::bindings(k)); }},
    {"keyboard",
     {"keybinds.ini"},
     [](auto const& w, auto k) { launcher::saveKeyboard(w, store_versions::keyboard(k)); }},
    {"cheats",
     {"cheats.cht", "cheats_enabled.txt", "cheats_active.cht"},
     [](auto const& w, auto k) { launcher::saveCheats(w, store_versions::cheats(k)); }},
};

struct Step {
    fault_step step;
    char const* name;
    bool beforeRename; // a failure must keep the old file
    char const* verb;
};

Step const steps[] = {
    {fault_make_directory, "create directories", true, "Cannot write"},
    {fault_open, "open", true, "Cannot write"},
    {fault_write, "write", true, "Cannot write"},
    {fault_write_after_part, "write after part", true, "Cannot write"},
    {fault_fsync, "fsync", true, "Cannot write"},
    {fault_close, "close", true, "Cannot write"},
    {fault_rename, "rename", true, "Cannot replace"},
    {fault_open_directory, "open directory", false, nullptr},
    {fault_sync_directory, "sync directory", false, nullptr},
};

struct Error {
    int code;
    char const* text;
};

Error const errors[] = {
    {ENOSPC, "No space left on device"},
    {EIO, "Input/output error"},
    {EROFS, "Read-only file system"},
    {EACCES, "Permission denied"},
};

using Snapshot = std::map<std::string, std::string>; // present files only

Snapshot snapshot(fs::path const& workspace) {
    Snapshot files;
    auto const dir = workspace / "build-release";
    if (!fs::exists(dir)) return files;
    for (auto const& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = slurp(entry.path());
    return files;
}

} // namespace

TEST(StoreFaults, EveryStepFailsCleanlyAndSaysWhy) {
    // What a save of version 2 writes when nothing fails, over version 1.
    std::map<std::string, Snapshot> written;
    for (auto const& store : stores) {
        TempDir reference("faults");
        store.save(reference.path, 1);
        store.save(reference.path, 2);
        written[store.name] = snapshot(reference.path);
    }

    int injected = 0;
    for (auto const& store : stores) {
        for (std::size_t fileIndex = 0; fileIndex < store.files.size(); ++fileIndex) {
            std::string const file = store.files[fileIndex];
            for (auto const& step : steps) {
                // The directory is made by the store's first write, so only
                // that one can fail there.
                bool const firstWrite = fileIndex == 0;
                if (step.step == fault_make_directory && !firstWrite) continue;
                for (auto const& error : errors) {
                    std::string const label =
                        std::string(store.name) + " / " + file + " / " + step.name + " / " + error.text;
                    TempDir dir("faults");
                    // The directory step needs a directory to make: that is
                    // a first save, with nothing there before.
                    if (step.step != fault_make_directory) store.save(dir.path, 1);
                    Snapshot const before = snapshot(dir.path);
                    auto const target = dir.path / "build-release" / file;

                    fault_arm(step.step, error.code, target.c_str());
                    std::string message;
                    int code = 0;
                    try {
                        store.save(dir.path, 2);
                    } catch (std::system_error const& e) {
                        message = e.what();
                        code = e.code().value();
                    }
                    bool const fired = fault_fired() != 0;
                    fault_disarm();
                    ASSERT_TRUE(fired) << label << ": the step was never reached";
                    ++injected;

                    Snapshot const after = snapshot(dir.path);
                    for (auto const& [name, bytes] : after) {
                        EXPECT_FALSE(name.ends_with(".tmp")) << label << ": " << name << " left behind";
                    }
                    if (!step.beforeRename) {
                        EXPECT_EQ(message, "") << label;
                        EXPECT_EQ(after, written[store.name]) << label;
                        continue;
                    }
                    EXPECT_EQ(message, std::string(step.verb) + " " + file + ": " + error.text) << label;
                    EXPECT_EQ(code, error.code) << label;
                    // The failing file and those after it are as they were;
                    // the cheat files before it are written (and say so by
                    // matching the clean save).
                    for (std::size_t i = 0; i < store.files.size(); ++i) {
                        std::string const name = store.files[i];
                        auto const& expected = i < fileIndex ? written[store.name] : before;
                        auto const was = expected.find(name);
                        auto const now = after.find(name);
                        ASSERT_EQ(now != after.end(), was != expected.end()) << label << ": " << name;
                        if (was != expected.end()) {
                            EXPECT_EQ(now->second, was->second) << label << ": " << name;
                        }
                    }
                }
            }
        }
    }
    std::cout << "store faults: " << injected << " faults injected\n";
}

TEST(StoreFaults, StaleTemporaryFileFromACrashIsReplaced) {
    // What a kill in the middle of a write leaves: a half-written .tmp.
    TempDir dir("faults");
    auto const target = dir.path / "build-release" / "keybinds.ini";
    launcher::saveKeyboard(dir.path, store_versions::keyboard(1));
    test_files::put(target.string() + ".tmp", "[player1]\nup = Ke");
    launcher::saveKeyboard(dir.path, store_versions::keyboard(2));
    EXPECT_EQ(launcher::loadKeyboard(dir.path), store_versions::keyboard(2));
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
}
