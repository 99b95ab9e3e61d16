#pragma once
// Unsaved changes kept when the launcher is told to end (a signal: a closed
// terminal, a logout) and nobody answers "Unsaved changes". They are written
// by the stores' own save functions into a small workspace of their own,
// workspace/.launcher-recovery, never over the player's files: ending on a
// signal must not save what the player did not choose to save. The next start
// offers them back; restored, they are the stores' values, unsaved, and the
// player saves or discards them as any other change.
#include "startup.hpp"
#include "ui/translate.hpp"

#include <filesystem>
#include <string>

namespace launcher {

inline constexpr char const* recoveryFolder = ".launcher-recovery";
inline constexpr char const* restoreQuestionTitle = N_("Changes from last time");

// Writes the stores into workspace/.launcher-recovery whole or not at all: a
// folder beside it is filled, then renamed into place. Returns an empty
// string, or why it failed.
std::string keepForRecovery(std::filesystem::path const& workspace, Stores const& stores);

// Whether a complete recovery waits in the workspace.
bool recoveryWaiting(std::filesystem::path const& workspace);

// Loads the kept stores into `stores`; throws with the player's message.
void restoreRecovery(std::filesystem::path const& workspace, Stores& stores);

// Removes the kept stores (after a restore, or when the player declines).
void dropRecovery(std::filesystem::path const& workspace);

} // namespace launcher
