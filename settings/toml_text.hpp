#pragma once
// The settings file as the player wrote it. toml11 forgets comments, blank
// lines and the order of keys, so a save that went through it alone would hand
// back a re-sorted file without the notes the player (or the game's own
// documentation) put there. These helpers find where each key's value sits in
// the original text, so a save changes those bytes and nothing else.
//
// They read only documents that are already known to be TOML (the caller
// parses first, and checks the edited text by parsing it again); faced with
// anything they cannot follow they give up and say so, never guess.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher::settings_detail {

bool isBareKeyChar(char c);

// Offset of the line feed that ends the line holding i, or the end.
std::size_t lineEnd(std::string_view text, std::size_t i);

// Offset just past the string that starts at i, in any of TOML's four forms.
// A one-line string ends at the end of its line at the latest.
std::size_t stringEnd(std::string_view text, std::size_t i);

// One header or key/value line of a document.
struct TomlEntry {
    enum class Kind { table, arrayOfTables, keyValue } kind = Kind::keyValue;
    // A header's path, or the path of a key: its section's path and then the
    // parts of the key, unquoted.
    std::vector<std::string> path;
    std::size_t section = 0;    // how many leading parts of path the section gave
    std::size_t lineBegin = 0;  // first byte of the line
    std::size_t valueBegin = 0; // the value's bytes, key/value lines only
    std::size_t valueEnd = 0;
    std::size_t next = 0; // just past the line feed that ends the entry (the end when none does)
};

// Headers and key/values in document order; nullopt for text it cannot follow.
std::optional<std::vector<TomlEntry>> scanToml(std::string_view text);

// A key the launcher writes, with its value already written as TOML.
struct OwnedValue {
    std::string table;
    std::string key;
    std::string text;
};

// The original text with each owned value written in place: an existing key
// keeps its line, spacing and comment and gets the new value; a missing key
// goes after the last key of its table's [header]; a missing table goes at
// the end, under its own header. Every other byte stays. nullopt when an owned
// table is written in a form that has no [header] to add keys under (an
// inline table, dotted keys at the top) or the text cannot be followed.
// `unchanged` tells whether a value as written already holds what the launcher
// would write (say '16:9' for "16:9"); such a value keeps its spelling.
std::optional<std::string>
editInPlace(std::string_view original, std::vector<OwnedValue> const& values,
            std::function<bool(std::string_view written, OwnedValue const&)> const& unchanged);

// TOML lets a table's [header] come after an array of tables inside it
// ([[mods.enabled]] then [mods]); toml11 3 refuses that order as a table
// defined twice. The same document with each such [header] and its lines
// moved up to just before the first section inside it means the same, and
// toml11 reads it. nullopt when there was nothing to move.
std::optional<std::string> parentTablesFirst(std::string_view text);

} // namespace launcher::settings_detail
