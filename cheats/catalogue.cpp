#include "catalogue.hpp"
#include "ui/translate.hpp"

#include "cheats/cheats.h"
#include "files/regular_file.hpp"
#include "input/line_files.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace launcher {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxCheatFile = 1048576;

char const* const importedCopy = "build-release/cheats.cht";
char const* const choicesFile = "build-release/cheats_enabled.txt";

std::string fileName(fs::path const& path) { return path.filename().string(); }

struct EngineSet {
    duskmere_cheat_set set{};
    EngineSet() = default;
    EngineSet(EngineSet const&) = delete;
    EngineSet& operator=(EngineSet const&) = delete;
    ~EngineSet() { duskmere_cheats_free(&set); }
};

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The rest of a choices line after the TAB, read like strtoull: only a number
// below 2^32 counts. A negative number never does, except "-0": negating
// modulo 2^64 alone would let "-18446744073709551615" through as 1.
bool requestedValue(std::string_view rest, std::uint32_t& out) {
    std::size_t i = 0;
    while (i < rest.size() && isSpace(rest[i])) ++i;
    bool negative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
    std::uint64_t number = 0;
    std::size_t digits = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i, ++digits) {
        auto const digit = static_cast<std::uint64_t>(rest[i] - '0');
        if (number > (UINT64_MAX - digit) / 10) return false;
        number = number * 10 + digit;
    }
    if (digits == 0) return false;
    if (negative && number != 0) return false;
    if (number > UINT32_MAX) return false;
    out = static_cast<std::uint32_t>(number);
    return true;
}

// One line of the choices file that named a usable cheat and asked for a
// value: the value, and where the line stands in the file.
struct Request {
    std::size_t group; // the name's group of usable entries
    std::uint32_t value;
    std::size_t line;
};

// The latest request, by line, among those with the values [from, to) of a
// group's sorted distinct values; line + 1 so that 0 stands for none.
class LatestRequest {
public:
    using Found = std::pair<std::size_t, std::uint32_t>; // line + 1, value

    void build(std::vector<Found> const& byValue) {
        size = byValue.size();
        tree.assign(2 * size, Found{});
        std::copy(byValue.begin(), byValue.end(), tree.begin() + static_cast<std::ptrdiff_t>(size));
        for (std::size_t i = size; i-- > 1;) tree[i] = std::max(tree[2 * i], tree[2 * i + 1]);
    }

    Found in(std::size_t from, std::size_t to) const {
        Found best{};
        for (from += size, to += size; from < to; from /= 2, to /= 2) {
            if (from % 2 == 1) best = std::max(best, tree[from++]);
            if (to % 2 == 1) best = std::max(best, tree[--to]);
        }
        return best;
    }

private:
    std::size_t size = 0;
    std::vector<Found> tree;
};

// The game's engine reads the last Value line of a section, so every old one
// must go, by the engine's own idea of a Value key: its white space is bytes
// 9 to 13 and the space.
bool isValueLine(std::string_view line) {
    auto const equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && isSpace(key.front())) key.remove_prefix(1);
    while (!key.empty() && isSpace(key.back())) key.remove_suffix(1);
    if (key.size() != 5) return false;
    for (std::size_t i = 0; i < 5; ++i) {
        char c = key[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != "value"[i]) return false;
    }
    return true;
}

void appendActiveSection(std::string& out, std::string_view section, CheatEntry const& entry) {
    if (entry.valueKind == 0) {
        out += section;
        if (section.empty() || section.back() != '\n') out += '\n';
        return;
    }
    bool first = true;
    while (!section.empty()) {
        auto const newline = section.find('\n');
        std::string_view const line = section.substr(0, newline);
        section.remove_prefix(newline == std::string_view::npos ? section.size() : newline + 1);
        if (first) {
            out += line;
            out += "\nValue = ";
            out += std::to_string(entry.value);
            out += '\n';
            first = false;
        } else if (!isValueLine(line)) {
            out += line;
            out += '\n';
        }
    }
}

CheatEntry entryOf(duskmere_cheat const& record, std::size_t offset) {
    CheatEntry entry;
    entry.name = record.name;
    entry.notes = record.description;
    if (record.reason) entry.reason = record.reason;
    entry.start = offset + record.start;
    entry.end = offset + record.end;
    entry.valueKind = record.value_kind;
    entry.minimum = record.range_min;
    entry.maximum = record.range_max;
    entry.options.reserve(record.option_count);
    for (std::size_t k = 0; k < record.option_count; ++k)
        entry.options.push_back({record.options[k].name, record.options[k].value});
    entry.value = record.value;
    return entry;
}

} // namespace

namespace cheat_detail {

// Taken one after another, every line ticks every usable cheat of its name,
// and each of them ends with the value of the last of those lines whose value
// it may have. The same outcome is reached here through a table of names and
// the requests sorted by value, so that the cost follows the sizes of the
// catalogue and of the file, never their product: a catalogue of tens of
// thousands of cheats all ticked, or a million lines all naming cheats that
// share one name, would otherwise keep the window from opening for minutes.
void applyChoices(Cheats& cheats, std::vector<std::string> const& choices) {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    auto& entries = cheats.entries;

    // The usable entries of each name, chained in catalogue order.
    std::unordered_map<std::string_view, std::size_t> groupOf;
    std::vector<std::size_t> first;
    std::vector<std::size_t> last;
    std::vector<std::size_t> next(entries.size(), none);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].reason.empty()) continue;
        auto const [found, added] = groupOf.try_emplace(entries[i].name, first.size());
        if (added) {
            first.push_back(i);
            last.push_back(i);
        } else {
            next[last[found->second]] = i;
            last[found->second] = i;
        }
    }

    std::vector<char> named(first.size(), 0);
    std::vector<Request> requests;
    for (std::size_t line = 0; line < choices.size(); ++line) {
        std::string_view text = choices[line];
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        auto const tab = text.find('\t');
        auto const group = groupOf.find(text.substr(0, tab));
        if (group == groupOf.end()) continue;
        named[group->second] = 1;
        std::uint32_t requested = 0;
        if (tab != std::string_view::npos && requestedValue(text.substr(tab + 1), requested))
            requests.push_back({group->second, requested, line});
    }
    for (std::size_t group = 0; group < first.size(); ++group)
        if (named[group])
            for (std::size_t i = first[group]; i != none; i = next[i]) entries[i].enabled = true;

    std::sort(requests.begin(), requests.end(), [](Request const& a, Request const& b) {
        return std::tie(a.group, a.value, a.line) < std::tie(b.group, b.value, b.line);
    });
    std::vector<LatestRequest::Found> byValue; // distinct values, each with its last line
    LatestRequest latest;
    for (std::size_t from = 0; from < requests.size();) {
        std::size_t const group = requests[from].group;
        byValue.clear();
        for (; from < requests.size() && requests[from].group == group; ++from) {
            LatestRequest::Found const found{requests[from].line + 1, requests[from].value};
            if (!byValue.empty() && byValue.back().second == found.second)
                byValue.back() = found;
            else
                byValue.push_back(found);
        }
        latest.build(byValue);
        auto const position = [&](std::uint32_t value) {
            return static_cast<std::size_t>(
                std::lower_bound(byValue.begin(), byValue.end(), value,
                                 [](LatestRequest::Found const& f, std::uint32_t v) { return f.second < v; }) -
                byValue.begin());
        };
        for (std::size_t i = first[group]; i != none; i = next[i]) {
            CheatEntry& entry = entries[i];
            LatestRequest::Found best{};
            if (entry.valueKind == 2 && entry.minimum <= entry.maximum) {
                std::size_t const to = entry.maximum == UINT32_MAX ? byValue.size() : position(entry.maximum + 1);
                best = latest.in(position(entry.minimum), to);
            } else if (entry.valueKind == 1) {
                for (auto const& option : entry.options) {
                    std::size_t const at = position(option.value);
                    if (at < byValue.size() && byValue[at].second == option.value) best = std::max(best, byValue[at]);
                }
            }
            if (best.first != 0) entry.value = best.second;
        }
    }
}

void applyChoicesLineByLine(Cheats& cheats, std::vector<std::string> const& lines) {
    for (auto const& raw : lines) {
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto const tab = line.find('\t');
        std::string_view const name = line.substr(0, tab);
        std::uint32_t requested = 0;
        bool const hasValue = tab != std::string_view::npos && requestedValue(line.substr(tab + 1), requested);
        for (auto& entry : cheats.entries) {
            if (!entry.reason.empty() || entry.name != name) continue;
            entry.enabled = true;
            if (!hasValue) continue;
            bool mayChoose = entry.valueKind == 2 && entry.minimum <= requested && requested <= entry.maximum;
            if (entry.valueKind == 1)
                for (auto const& option : entry.options) mayChoose = mayChoose || option.value == requested;
            if (mayChoose) entry.value = requested;
        }
    }
}

Cheats parseWholeText(std::string text) {
    Cheats cheats;
    cheats.text = std::move(text);
    EngineSet engine;
    if (!duskmere_cheats_parse(cheats.text.data(), cheats.text.size(), &engine.set)) throw std::bad_alloc();
    cheats.entries.reserve(engine.set.count);
    for (std::size_t i = 0; i < engine.set.count; ++i) cheats.entries.push_back(entryOf(engine.set.cheats[i], 0));
    return cheats;
}

std::string read(fs::path const& path) {
    auto contents = file_detail::readRegular(path, maxCheatFile);
    switch (contents.problem) {
    case file_detail::Problem::none:
        return std::move(contents.bytes);
    case file_detail::Problem::missing:
        return {};
    case file_detail::Problem::tooLarge:
        throw std::runtime_error(fillIn(_("%1$s is larger than 1 MiB and is not a cheat file."), {fileName(path)}));
    case file_detail::Problem::notRegular:
    case file_detail::Problem::failed:
        break;
    }
    throw std::runtime_error(file_detail::cannotRead(fileName(path), contents, maxCheatFile));
}

void removeFile(fs::path const& path) {
    // A link (the choices kept in a synced folder) is the player's way of
    // keeping the file elsewhere: removing it would cut that off, and the
    // next save would put a plain file in its place. An empty file reads as
    // no file for every one of the three, so the link gets one written
    // through it; a link that leads nowhere already reads as no file.
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        if (fs::exists(fs::status(path, error))) binding_detail::writeText(path, "");
        return;
    }
    fs::remove(path, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw std::runtime_error(fillIn(_("Cannot remove %1$s: %2$s"), {fileName(path), error.message()}));
    binding_detail::removeTemporary(path);
}

} // namespace cheat_detail

Cheats parseCheats(std::string text) {
    Cheats cheats;
    cheats.text = std::move(text);
    char const* const data = cheats.text.data();
    std::size_t const length = cheats.text.size();
    std::size_t start = 0;
    std::size_t end = 0;

    // Only the entries grow with the file; sized once, they never hold two
    // copies of themselves while a vector grows.
    std::size_t sections = 0;
    for (std::size_t from = 0; duskmere_cheats_section(data, length, from, &start, &end); from = end) ++sections;
    cheats.entries.reserve(sections);

    // An engine record is 6 KiB and 1 MiB of text can hold 349,525 sections,
    // so the sections are parsed one at a time into the same record.
    EngineSet engine;
    for (std::size_t from = 0; duskmere_cheats_section(data, length, from, &start, &end); from = end) {
        engine.set.count = 0;
        if (!duskmere_cheats_parse(data + start, end - start, &engine.set)) throw std::bad_alloc();
        if (engine.set.count == 1) cheats.entries.push_back(entryOf(engine.set.cheats[0], start));
    }
    return cheats;
}

Cheats bundledCheats(fs::path const& workspace) {
    return parseCheats(cheat_detail::read(workspace / bundledCheatsPath));
}

namespace {

// The catalogue in use, nothing ticked yet.
Cheats loadCatalogue(fs::path const& workspace) {
    std::string text = cheat_detail::read(workspace / importedCopy);
    Cheats cheats;
    if (text.empty()) {
        cheats = bundledCheats(workspace);
    } else {
        cheats = parseCheats(std::move(text));
        cheats.imported = true;
    }
    return cheats;
}

} // namespace

Cheats loadCheats(fs::path const& workspace) {
    Cheats cheats = loadCatalogue(workspace);
    cheat_detail::applyChoices(cheats, binding_detail::lines(workspace / choicesFile));
    return cheats;
}

Cheats importCheats(fs::path const& path) {
    if (!fs::exists(fs::status(path))) throw std::runtime_error(fillIn(_("Cannot find %1$s"), {fileName(path)}));
    Cheats cheats = parseCheats(cheat_detail::read(path));
    if (cheats.entries.empty()) throw std::runtime_error(fillIn(_("No cheats found in %1$s."), {fileName(path)}));
    cheats.imported = true;
    return cheats;
}

namespace {

// The catalogue is the file it came from: whether it was imported, and its text.
bool sameCatalogue(Cheats const& a, Cheats const& b) { return a.imported == b.imported && a.text == b.text; }

// The choice line of each ticked usable cheat, by name: what cheats_enabled.txt
// holds for it, and so what a merge compares.
std::map<std::string, std::string> choiceLines(Cheats const& cheats) {
    std::map<std::string, std::string> lines;
    for (auto const& entry : cheats.entries) {
        if (!entry.enabled || !entry.reason.empty()) continue;
        lines.emplace(entry.name, entry.valueKind == 0 ? entry.name : entry.name + '\t' + std::to_string(entry.value));
    }
    return lines;
}

// writeCatalogue: false leaves build-release/cheats.cht as it is, since only
// the launcher that imported or cleared a catalogue may replace or remove it.
// choicesRead: the identity of the choices file at the read a merge used; the
// choices are then written (or removed) only while the file still has it,
// and false says another writer changed it first, with nothing after the
// catalogue written.
bool writeCheatFiles(fs::path const& workspace, Cheats const& cheats, bool writeCatalogue,
                     file_detail::Identity const* choicesRead = nullptr) {
    if (cheats.loadFailed) {
        cheat_detail::removeFile(workspace / activeCheatsPath);
        return true;
    }

    std::vector<std::string> choices;
    std::string active;
    std::string_view const text = cheats.text;
    for (auto const& entry : cheats.entries) {
        if (!entry.enabled || !entry.reason.empty()) continue;
        choices.push_back(entry.valueKind == 0 ? entry.name : entry.name + '\t' + std::to_string(entry.value));
        appendActiveSection(active, text.substr(entry.start, entry.end - entry.start), entry);
    }

    if (writeCatalogue && cheats.imported)
        binding_detail::writeText(workspace / importedCopy, cheats.text);
    else if (writeCatalogue)
        cheat_detail::removeFile(workspace / importedCopy);

    auto const choicesPath = workspace / choicesFile;
    if (choicesRead != nullptr) {
        if (choices.empty()) {
            // The few calls between this look and the removal are the same
            // window a checked rename leaves.
            if (file_detail::currentIdentity(choicesPath) != *choicesRead) return false;
            cheat_detail::removeFile(choicesPath);
        } else if (!binding_detail::writeTextIfUnchanged(choicesPath, binding_detail::joinLines(choices),
                                                         *choicesRead)) {
            return false;
        }
    } else if (choices.empty()) {
        cheat_detail::removeFile(choicesPath);
    } else {
        binding_detail::writeLines(choicesPath, choices);
    }

    if (active.empty())
        cheat_detail::removeFile(workspace / activeCheatsPath);
    else
        binding_detail::writeText(workspace / activeCheatsPath, active);
    return true;
}

} // namespace

void saveCheats(fs::path const& workspace, Cheats const& cheats) { (void)writeCheatFiles(workspace, cheats, true); }

namespace {

// A cheat's choice as the notice shows it: off, on, or its value.
std::string shownChoice(std::optional<std::string> const& line) {
    if (!line) return "off";
    auto const tab = line->find('\t');
    return tab == std::string::npos ? "on" : line->substr(tab + 1);
}

} // namespace

Cheats merge(Cheats const& base, Cheats const& mine, Cheats const& theirs, Conflicts* conflicts) {
    // An import or "Use built-in cheats" here replaces the whole catalogue,
    // choices included: the player chose afresh on it.
    if (!sameCatalogue(base, mine) || mine.loadFailed) return mine;
    auto const baseLines = choiceLines(base);
    auto const mineLines = choiceLines(mine);
    auto const theirLines = choiceLines(theirs);
    auto const find = [](std::map<std::string, std::string> const& lines, std::string const& name) {
        auto const found = lines.find(name);
        return found == lines.end() ? std::optional<std::string>() : std::optional<std::string>(found->second);
    };
    std::vector<std::string> merged;
    std::set<std::string> names;
    for (auto const* lines : {&baseLines, &mineLines, &theirLines})
        for (auto const& [name, line] : *lines) names.insert(name);
    for (auto const& name : names) {
        auto const mineLine = find(mineLines, name);
        auto const baseLine = find(baseLines, name);
        auto const theirLine = find(theirLines, name);
        bool const changedHere = mineLine != baseLine;
        auto const chosen = changedHere ? mineLine : theirLine;
        if (conflicts != nullptr && changedHere && theirLine != baseLine && theirLine != mineLine)
            conflicts->push_back({name, shownChoice(mineLine), shownChoice(theirLine)});
        if (chosen) merged.push_back(*chosen);
    }
    Cheats result = theirs;
    for (auto& entry : result.entries) entry.enabled = false;
    cheat_detail::applyChoices(result, merged);
    return result;
}

Cheats saveMerged(fs::path const& workspace, Cheats const& base, Cheats const& mine, Conflicts* conflicts) {
    bool const ownCatalogue = !sameCatalogue(base, mine) || mine.loadFailed;
    if (ownCatalogue) {
        (void)writeCheatFiles(workspace, mine, true);
        return mine;
    }
    auto const choicesPath = workspace / choicesFile;
    for (int attempt = 0; attempt < binding_detail::saveTries; ++attempt) {
        Cheats theirs = loadCatalogue(workspace);
        // The choices are read once per try, and that read's identity guards
        // their write: another writer's ticks landing meanwhile mean a new try.
        auto const choices = file_detail::readRegular(choicesPath, binding_detail::maxLineFile);
        if (choices.problem != file_detail::Problem::none && choices.problem != file_detail::Problem::missing)
            throw std::runtime_error(
                file_detail::cannotRead(choicesPath.filename().string(), choices, binding_detail::maxLineFile));
        cheat_detail::applyChoices(theirs, binding_detail::splitLines(choices.bytes));
        Conflicts found;
        Cheats merged = merge(base, mine, theirs, &found);
        if (!writeCheatFiles(workspace, merged, false, &choices.identity)) continue;
        if (conflicts != nullptr) conflicts->insert(conflicts->end(), found.begin(), found.end());
        return merged;
    }
    throw std::runtime_error(fillIn(_("Cannot save %1$s: another program kept changing it while it was saved. "
                                      "Close that program or try again."),
                                    {choicesPath.filename().string()}));
}

} // namespace launcher
