#pragma once
// The settings record on disk: build-release/settings.toml, over the
// workspace defaults in game.toml. Saves change only the launcher's own keys
// and keep everything else another program put into the document.
#include "input/conflicts.hpp"
#include "settings/settings.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <toml.hpp>

namespace launcher {

// The whole document. std::runtime_error("Cannot read <path>: <why>") when
// the path holds no regular file of at most 1 MiB or the file cannot be read;
// toml::syntax_error when it is not TOML or nests deeper than maxNesting.
toml::value parse(std::filesystem::path const& path);

// Applies every key of the document that has the right TOML type and an
// accepted value; anything else leaves its field as it was.
void overlay(Settings& settings, toml::value const& document);

// Defaults, then game.toml (required), then build-release/settings.toml if present.
Settings load(std::filesystem::path const& workspace);

// Moves an unparsable build-release/settings.toml aside and returns the
// notice for the player; empty when there was nothing to do.
std::string setAsideCorruptSettings(std::filesystem::path const& workspace);

// Refuses an invalid record before touching anything, then rewrites the
// launcher's keys of build-release/settings.toml atomically: only the values
// it writes change, every other byte of the file stays as it was.
void save(std::filesystem::path const& workspace, Settings const& settings);

// Another program may write the file while the launcher runs (an editor, the
// game, a second launcher). base is the record as this launcher loaded or last
// saved it, mine the record now, theirs what the file holds now: a value the
// player changed here (mine differs from base) wins, every other value is
// theirs, so a save never puts back a value it did not change.
// When both changed a value to different things, the player's is kept and,
// given `conflicts`, listed there.
Settings merge(Settings const& base, Settings const& mine, Settings const& theirs, Conflicts* conflicts = nullptr);

// Reads what the file holds now (over base, for keys it lacks), merges, saves
// the result as save does and returns it: the record as the file now holds it.
// The file is read once per try, and replaced only if nothing changed it
// since that read; a change means reading and merging again (see
// binding_detail::replaceUnchanged), so another writer's value is never lost.
Settings saveMerged(std::filesystem::path const& workspace, Settings const& base, Settings const& mine,
                    Conflicts* conflicts = nullptr);

namespace settings_detail {

// Both files are a few kilobytes as the launcher and the release write them.
inline constexpr std::size_t maxSettingsFile = 1024 * 1024;

// The settings use two levels; a document nested deeper than this is refused
// as corrupt before the TOML parser, which recurses, sees it.
inline constexpr std::size_t maxNesting = 64;

struct Nesting {
    std::size_t depth = 0;                  // the deepest level found, at most limit + 1
    std::size_t offset = std::string::npos; // where the text first went past the limit
};

// How deep the tables and arrays of a TOML text can nest: never less than the
// depth of the document toml11 makes of it (the root table is level 0), in
// time linear in the text's length. Counting stops where the limit is passed.
Nesting nesting(std::string_view text, std::size_t limit);

// What parse does with the text of a file: refuses text that is not UTF-8 or
// nests too deeply with toml::syntax_error naming the document, then parses.
// Tables in an order that toml11 refuses but TOML allows (an array of tables
// before its parent's [header]) are read all the same.
toml::value parseText(std::string text, std::string const& name);

// The four tables the launcher writes into; every other table is the player's
// or the game's.
inline constexpr char const* ownedTables[] = {"video", "audio", "launcher", "post_processing"};

// One key the launcher writes, with the value the record gives it.
struct Owned {
    char const* table;
    char const* key;
    char const* label; // as the pages name it, marked for translation
    toml::value value;
};

// Every key the launcher owns, table by table, in the order a new file lists them.
std::vector<Owned> ownedValues(Settings const& settings);

// Sets every key the launcher owns in the document from the record, creating
// the four tables when missing; every other key stays.
void assign(toml::value& document, Settings const& settings);

// The text save writes for a document: toml11's writer at its defaults, each
// top-level table under its own header, keys in order, one final newline.
std::string formatDocument(toml::value const& document);

// The text a save writes: the original text (nullptr for a new file) with
// only the owned values changed, so comments, blank lines, order and every
// table the launcher does not own stay byte for byte. `document` is what the
// file must read as afterwards (the original with assign applied); when the
// edit cannot be made so that it reads exactly so, the whole document is
// written with formatDocument instead.
std::string documentText(std::string const* original, toml::value const& document, Settings const& settings);

} // namespace settings_detail

} // namespace launcher
