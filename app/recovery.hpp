#pragma once
// Unsaved changes kept when the launcher is told to end (a signal: a closed
// terminal, a logout; the display going away) before the player answered
// "Unsaved changes". They are written by the stores' own save functions into
// a small workspace of their own, workspace/.launcher-recovery, never over
// the player's files: ending on a signal must not save what the player did
// not choose to save.
//
// Beside the player's values the recovery keeps the base they were edited
// from. The next start merges the two with the files as they are then, as a
// save would: only what the player changed comes back, and a value an editor
// or the game changed meanwhile is not reverted. The restored values are
// unsaved; the player saves or discards them as any other change.
#include "startup.hpp"
#include "ui/translate.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace launcher {

inline constexpr char const* recoveryFolder = ".launcher-recovery";
inline constexpr char const* restoreQuestionTitle = N_("Changes from last time");

// Writes `base` and `mine` into workspace/.launcher-recovery whole or not at
// all: a folder beside it is filled, then renamed into place. Returns an
// empty string, or why it failed.
std::string keepForRecovery(std::filesystem::path const& workspace, Stores const& base, Stores const& mine);

// Whether a complete recovery waits in the workspace.
bool recoveryWaiting(std::filesystem::path const& workspace);

// Merges the kept changes into `stores` over `files` (what the workspace's
// files hold now) and returns the names of the values that came back, in
// the pages' words. Throws with the player's message, changing nothing.
std::vector<std::string> restoreRecovery(std::filesystem::path const& workspace, Stores const& files, Stores& stores);

// Removes the kept stores (after a restore, or when the player declines).
void dropRecovery(std::filesystem::path const& workspace);

// Moves a recovery that cannot be restored out of the way, kept for the
// player: returns where it went, or empty when it could not be moved.
std::string setRecoveryAside(std::filesystem::path const& workspace);

// The values that differ between two sets of stores, named as the pages
// name them.
std::vector<std::string> changedValues(Stores const& before, Stores const& after);

} // namespace launcher
