/*
 * Reads and rewrites the controller entries of an ini file line by line. Loading and saving both
 * pass the lines through fromLines, so withBindings can tell which slots differ from what the file
 * yields and rewrite only those. The slot number ties the parts together: keyIndex turns a key
 * into an index shared by the bindings, their keys and their labels. saveMerged merges against the
 * lines it is handed before rewriting them, while saveBindings writes the given bindings without a
 * merge.
 */
#include "bindings.hpp"
#include "ui/translate.hpp"

#include "line_files.hpp"

#include <stdexcept>
#include <vector>

namespace launcher {

namespace {

constexpr char const* whitespace = " \t\r\n";
constexpr char const* commentStart = ";#";

std::filesystem::path filePath(std::filesystem::path const& workspace) {
    return workspace / "build-release" / "input.ini";
}

std::string trim(std::string const& text) {
    auto const first = text.find_first_not_of(whitespace);
    if (first == std::string::npos) return {};
    auto const last = text.find_last_not_of(whitespace);
    return text.substr(first, last - first + 1);
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 text pass through
// untouched.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Without a comment sign the search gives npos and the whole line is kept. A sign inside a value
// cuts it as well, which is why requireWritable refuses such values.
std::string withoutComment(std::string const& line) { return line.substr(0, line.find_first_of(commentStart)); }

// The value of an entry line that keyIndex accepted.
std::string entryValue(std::string const& line) {
    // The value starts after the first '=', so "up = a=b" yields "a=b".
    auto const text = withoutComment(line);
    return trim(text.substr(text.find('=') + 1));
}

// What the file's lines yield, on top of the defaults. Shared by loading and
// by the save's change detection so both read the file the same way.
Bindings fromLines(std::vector<std::string> const& fileLines) {
    Bindings result = defaultBindings();
    std::string current;
    for (auto const& line : fileLines) {
        current = binding_detail::section(line, current);
        if (current != "mapping") continue;
        int const slot = binding_detail::keyIndex(line);
        // The last entry for a key wins. An empty value replaces the default too, which is how an
        // unbound slot is read back.
        if (slot >= 0) result.buttons[static_cast<std::size_t>(slot)] = entryValue(line);
    }
    return result;
}

} // namespace

// The order must match bindingKeys: slot 0, "up", gets "dpup", slot 4, "cross", gets "a", and slot
// 15, "select", gets "back".
Bindings defaultBindings() {
    return Bindings{{
        "dpup",
        "dpdown",
        "dpleft",
        "dpright",
        "a",
        "b",
        "x",
        "y",
        "leftshoulder",
        "rightshoulder",
        "lefttrigger",
        "righttrigger",
        "leftstick",
        "rightstick",
        "start",
        "back",
    }};
}

namespace binding_detail {

// "[ Mapping ] ; pad" gives "mapping", while "[mapping" without its bracket keeps the current
// section. "[]" gives an empty name and so ends a mapping section.
std::string section(std::string const& line, std::string const& current) {
    auto const text = trim(withoutComment(line));
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        return lower(trim(text.substr(1, text.size() - 2)));
    return current;
}

int keyIndex(std::string const& line) {
    // Cutting the comment first makes "; up = a" no entry at all, since no '=' is left.
    auto const text = withoutComment(line);
    auto const equals = text.find('=');
    if (equals == std::string::npos) return -1;
    auto const key = lower(trim(text.substr(0, equals)));
    for (std::size_t slot = 0; slot < bindingKeys.size(); ++slot)
        if (key == bindingKeys[slot]) return static_cast<int>(slot);
    return -1;
}

} // namespace binding_detail

Bindings loadBindings(std::filesystem::path const& workspace) {
    return fromLines(binding_detail::lines(filePath(workspace)));
}

namespace {

void requireWritable(Bindings const& bindings) {
    // Each of these would end the value early or split the line when the
    // file is read back.
    for (auto const& value : bindings.buttons)
        if (value.find_first_of("\r\n;#") != std::string::npos)
            throw std::invalid_argument(_("Invalid controller binding value"));
}

// The file's lines with the launcher's entries set to the bindings.
std::vector<std::string> withBindings(std::vector<std::string> fileLines, Bindings const& bindings) {
    // The comparison includes the defaults: a slot without an entry whose binding is the default
    // counts as unchanged, and no line is added for it.
    Bindings const onDisk = fromLines(fileLines);

    std::array<bool, 16> changed{};
    std::array<bool, 16> written{};
    for (std::size_t slot = 0; slot < changed.size(); ++slot)
        changed[slot] = bindings.buttons[slot] != onDisk.buttons[slot];

    std::string current;
    // The end of the file is right when mapping is the last section, as no later header then moves
    // this.
    std::size_t insertAt = fileLines.size();
    bool mappingSeen = false;
    for (std::size_t j = 0; j < fileLines.size(); ++j) {
        auto& line = fileLines[j];
        auto next = binding_detail::section(line, current);
        // New entries go where the walk last left a mapping section, in front
        // of the following header, so they stay inside that section.
        if (next != current && current == "mapping") insertAt = j;
        current = std::move(next);
        if (current != "mapping") continue;
        mappingSeen = true;
        int const slot = binding_detail::keyIndex(line);
        // An entry that already yields the wanted value is left as it is, spacing included. When a
        // changed key appears twice, both lines are rewritten, so the one that wins on reading is
        // right.
        if (slot < 0 || !changed[static_cast<std::size_t>(slot)]) continue;
        auto const index = static_cast<std::size_t>(slot);
        auto const equals = line.find('=');
        // With "a" as the new binding, "up = dpup ; pad" becomes "up = a ; pad": the text through
        // '=' is kept, then come the value and the comment, each after one space.
        std::string rewritten = line.substr(0, equals + 1) + " " + bindings.buttons[index];
        auto const comment = line.find_first_of(commentStart, equals + 1);
        if (comment != std::string::npos) rewritten += " " + line.substr(comment);
        line = std::move(rewritten);
        written[index] = true;
    }

    if (!mappingSeen) {
        if (!fileLines.empty() && !fileLines.back().empty()) fileLines.emplace_back();
        fileLines.emplace_back("[mapping]");
        // Moves past the header just added, or the new entries would land above it and outside the
        // section.
        insertAt = fileLines.size();
    }

    // Holds changed slots that had no line to rewrite. An unbound one is written with nothing
    // after the '=', because leaving it out would bring the default back at the next load.
    std::vector<std::string> added;
    for (std::size_t slot = 0; slot < changed.size(); ++slot)
        if (changed[slot] && !written[slot])
            added.push_back(std::string(bindingKeys[slot]) + " = " + bindings.buttons[slot]);
    fileLines.insert(fileLines.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
    return fileLines;
}

} // namespace

void saveBindings(std::filesystem::path const& workspace, Bindings const& bindings) {
    requireWritable(bindings);
    auto const path = filePath(workspace);
    binding_detail::writeLines(path, withBindings(binding_detail::lines(path), bindings));
}

namespace {

std::string shownSource(std::string const& value) { return value.empty() ? "none" : value; }

} // namespace

Bindings merge(Bindings const& base, Bindings const& mine, Bindings const& theirs, Conflicts* conflicts) {
    // With base "a", mine "b" and theirs "x" a slot ends as "b"; with mine still "a" it ends as
    // "x".
    Bindings result = theirs;
    binding_detail::keepChanged(
        result.buttons, base.buttons, mine.buttons, conflicts,
        [](std::size_t slot) { return std::string(bindingLabels[slot]); }, shownSource);
    return result;
}

Bindings saveMerged(std::filesystem::path const& workspace, Bindings const& base, Bindings const& mine,
                    Conflicts* conflicts) {
    // Values from the file need no such check for comment signs, as entryValue has already cut
    // them there.
    requireWritable(mine);
    Bindings merged;
    Conflicts found;
    binding_detail::replaceUnchangedLines(filePath(workspace), [&](std::vector<std::string> const& fileLines) {
        // The callback runs again on each try, so conflicts found against lines that were since
        // replaced must not pile up.
        found.clear();
        merged = merge(base, mine, fromLines(fileLines), &found);
        return withBindings(fileLines, merged);
    });
    // Appends to what the caller's list already holds, and only once the replacement has returned;
    // if it throws, the list is unchanged.
    if (conflicts != nullptr) conflicts->insert(conflicts->end(), found.begin(), found.end());
    return merged;
}

} // namespace launcher
