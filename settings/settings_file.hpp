#pragma once
// The settings record on disk: build-release/settings.toml, over the
// workspace defaults in game.toml. Saves change only the launcher's own keys
// and keep everything else another program put into the document.
#include "settings/settings.hpp"

#include <filesystem>
#include <string>

#include <toml.hpp>

namespace launcher {

// The whole document. std::runtime_error("Cannot read <path>") when the file
// cannot be opened or read; toml::syntax_error when it is not TOML.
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
// launcher's keys of build-release/settings.toml atomically.
void save(std::filesystem::path const& workspace, Settings const& settings);

namespace settings_detail {

// The text save writes for a document: toml11's writer at its defaults, each
// top-level table under its own header, keys in order, one final newline.
std::string formatDocument(toml::value const& document);

} // namespace settings_detail

} // namespace launcher
