#pragma once
// The launcher's cheat store: the cheat file in use, the cheats the engine
// found in it, and the user's choices. Loaded at start, replaced by an import
// or by the built-in cheats, saved by the save and play actions.
#include "input/conflicts.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace launcher {

// Relative to the workspace. The packaged file is only ever read; the active
// file holds the ticked cheats for the game, in the same syntax.
inline constexpr char const* bundledCheatsPath = "assets/cheats/DUSK-04172.cht";
inline constexpr char const* activeCheatsPath = "build-release/cheats_active.cht";

struct CheatOption {
    std::string name;
    std::uint32_t value = 0;
};

struct CheatEntry {
    std::string name;
    std::string notes;  // the cheat's description
    std::string reason; // why it cannot be used; empty when it can
    bool enabled = false;
    std::size_t start = 0; // the section [start, end) of Cheats::text
    std::size_t end = 0;
    std::uint32_t valueKind = 0; // 0 none, 1 one of options, 2 minimum..maximum
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    std::vector<CheatOption> options;
    std::uint32_t value = 0;
};

struct Cheats {
    std::string text; // byte for byte as read; the entries' offsets point into it
    bool imported = false;
    std::vector<CheatEntry> entries;
    // Stands in for a catalogue whose files could not be read at start. A save
    // then applies no cheat but leaves the player's imported copy and choices
    // for a later start to read; an import or the built-in cheats replace it.
    bool loadFailed = false;
};

namespace cheat_detail {

// The whole file, or "" when it does not exist. Only a regular file is read,
// and one above 1 MiB is refused, so no file makes the launcher wait or read
// without bound. The refusal of anything else says why ("Cannot read <name>:
// it is not a regular file").
std::string read(std::filesystem::path const& path);

// A missing file is no error. The temporary file of an interrupted write of
// the same file goes too.
void removeFile(std::filesystem::path const& path);

// parseCheats in a single engine call, which holds an engine record for every
// section at once (up to 2 GiB for 1 MiB of text). Kept only as the reference
// the launcher's parse is checked and timed against.
Cheats parseWholeText(std::string text);

// Ticks cheats and sets their values from the lines of a choices file, as
// loadCheats does after reading it. Its cost follows the number of entries
// plus the number of lines, whatever the names.
void applyChoices(Cheats& cheats, std::vector<std::string> const& lines);

// The same outcome, each line tried against every entry in turn, so its time
// grows with lines times entries. Kept only as the reference the launcher's
// matching is checked and timed against.
void applyChoicesLineByLine(Cheats& cheats, std::vector<std::string> const& lines);

} // namespace cheat_detail

// Not imported, nothing ticked. Throws std::bad_alloc when the engine runs
// out of memory.
Cheats parseCheats(std::string text);

Cheats bundledCheats(std::filesystem::path const& workspace);

// The imported copy when there is one, else the packaged file; then the
// choices file ticks cheats and sets their values.
Cheats loadCheats(std::filesystem::path const& workspace);

Cheats importCheats(std::filesystem::path const& path);

// Writes or removes, in this order, build-release/cheats.cht,
// build-release/cheats_enabled.txt and the active file. A failure stops at
// that file; the files before it stay written.
void saveCheats(std::filesystem::path const& workspace, Cheats const& cheats);

// A second writer (another launcher, an editor) may change the cheat files
// while this launcher runs. base is the catalogue as this launcher loaded or
// last saved it, mine as it is now, theirs what the files hold now. When the
// player imported or chose the built-in cheats here, mine is the result.
// Otherwise the catalogue is theirs, and per cheat name the choice the player
// changed here (ticked, unticked, another value) wins over theirs.
Cheats merge(Cheats const& base, Cheats const& mine, Cheats const& theirs, Conflicts* conflicts = nullptr);

// Merges with what the files hold now and saves the result as saveCheats does,
// except that build-release/cheats.cht is written or removed only when this
// launcher imported or cleared the catalogue: a launcher that loaded before
// another one imported never deletes that import. Returns the result.
// The choices file is read once per try and written only while unchanged
// since that read.
Cheats saveMerged(std::filesystem::path const& workspace, Cheats const& base, Cheats const& mine,
                  Conflicts* conflicts = nullptr);

} // namespace launcher
