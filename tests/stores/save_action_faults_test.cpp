// The save action's message when one of its files cannot be written: it
// names the files saved before the failure, so that the player knows where
// they stand. Faults come through the link-time seam of fault_seam.c.
#include "actions/action_runner.hpp"
#include "store_versions.hpp"
#include "tests/stores/fault_seam.h"
#include "tests/support/test_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using test_files::slurp;
using test_files::TempDir;

TEST(SaveActionFaults, TheMessageNamesWhatWasSaved) {
    struct Case {
        char const* failing;
        char const* message;
    };
    Case const cases[] = {
        {"settings.toml", "Cannot write settings.toml: No space left on device"},
        {"input.ini", "Saved settings.toml. Cannot write input.ini: No space left on device"},
        {"keybinds.ini", "Saved settings.toml and input.ini. Cannot write keybinds.ini: No space left on device"},
        {"cheats_active.cht",
         "Saved settings.toml, input.ini and keybinds.ini. Cannot write cheats_active.cht: No space left on device"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.failing);
        TempDir dir("save-faults");
        store_versions::saveAll(dir.path, 1);
        launcher::ActionRunner const runner("python3", "backend.py", dir.path.string());
        auto const target = dir.path / "build-release" / c.failing;
        std::string const before = slurp(target);

        fault_arm(fault_write_after_part, ENOSPC, target.c_str());
        std::string message;
        try {
            runner.perform("save", {}, store_versions::settings(2), store_versions::bindings(2),
                           store_versions::keyboard(2), store_versions::cheats(2));
        } catch (std::exception const& error) {
            message = error.what();
        }
        fault_disarm();
        EXPECT_EQ(message, c.message);

        // The message tells the truth: the failing file is as it was.
        EXPECT_EQ(slurp(target), before);
        TempDir reference("save-faults");
        store_versions::saveAll(reference.path, 2);
        for (std::string const name : {"settings.toml", "input.ini", "keybinds.ini"}) {
            if (name == c.failing) break;
            EXPECT_EQ(slurp(dir.path / "build-release" / name), slurp(reference.path / "build-release" / name))
                << name << " is said to be saved";
        }
    }
}

} // namespace
