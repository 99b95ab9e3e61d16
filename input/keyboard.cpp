/*
 * Reads and writes the keyboard and mouse bindings in keybinds.ini. Loading turns the file's lines
 * into a Keyboard through fromLines; saving goes the other way through withKeyboard, which edits
 * only the launcher's entries in the lines just read, so comments and foreign entries stay.
 * saveMerged does both in one step, combining the player's edits with what the file holds by then.
 * Names are checked before a save touches the file, since a bad one throws.
 */
#include "keyboard.hpp"
#include "ui/translate.hpp"

#include "line_files.hpp"

#include <stdexcept>

namespace launcher {

namespace {

constexpr char const* whitespace = " \t\r\n";
constexpr std::size_t buttonCount = 16;
// Actions 0 to 15 are the buttons, stored in [player1]; 16 and 17 are strafing, stored in
// [duskmere] beside the mouse buttons.
constexpr std::size_t actionCount = 18;

std::filesystem::path filePath(std::filesystem::path const& workspace) {
    return workspace / "build-release" / "keybinds.ini";
}

std::string trim(std::string const& text) {
    auto const first = text.find_first_not_of(whitespace);
    if (first == std::string::npos) return {};
    auto const last = text.find_last_not_of(whitespace);
    return text.substr(first, last - first + 1);
}

// Changes ASCII letters only, whatever the locale; bytes of other characters pass through as they
// are.
char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string text) {
    for (char& c : text) c = lowerChar(c);
    return text;
}

// Building a std::string from a null pointer is undefined, so table cells that may be null go
// through here.
std::string orEmpty(char const* text) { return text ? text : ""; }

// Action 16 is the first strafe row. The action must be below actionCount, as nothing here checks
// it. Cell 0 is the key in the file, 1 the label, 2 and 3 the default keys.
char const* const* row(std::size_t action) {
    return action < buttonCount ? duskmere_button_rows[action] : duskmere_strafe_rows[action - buttonCount];
}

// Name of a trimmed header line: up to the first ']', or to the end without one.
std::string headerName(std::string const& trimmed) {
    // "[Player1] ; mine" has its bracket at 8, so 7 characters from position 1 are taken, giving
    // "player1".
    auto const close = trimmed.find(']', 1);
    return lower(trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
}

// The text must not be empty, since front() needs a character; callers test that first.
bool isComment(std::string const& trimmed) { return trimmed.front() == ';' || trimmed.front() == '#'; }

// A ',' would split the name in two on reading, a line break would end the
// entry: the file cannot hold such a name.
bool writable(std::string const& name) { return name.find_first_of(",\r\n") == std::string::npos; }

// An entry's value as loaded. A second ',' in the file ends up inside the
// second name, which no save could write back: that key is left unbound
// rather than making every later save fail until the player rebinds it.
KeyPair loaded(std::string const& value) {
    // "A, B, C" parses as "A" and "B, C"; the second is dropped and "A" stays bound.
    KeyPair pair = keyboard_detail::parse(value);
    for (auto* name : {&pair.primary, &pair.secondary})
        if (!writable(*name)) name->clear();
    return pair;
}

} // namespace

char const* actionKey(std::size_t action) { return row(action)[0]; }

char const* actionLabel(std::size_t action) { return row(action)[1]; }

Keyboard defaultKeyboard() {
    Keyboard keyboard;
    for (std::size_t action = 0; action < actionCount; ++action)
        keyboard.keys[action] = {orEmpty(row(action)[2]), orEmpty(row(action)[3])};
    for (std::size_t button = 0; button < keyboard.mouse.size(); ++button)
        keyboard.mouse[button] = duskmere_mouse_rows[button][2];
    return keyboard;
}

namespace keyboard_detail {

bool same(std::string const& a, std::string const& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerChar(a[i]) != lowerChar(b[i])) return false;
    return true;
}

std::string keyName(std::string text) {
    text = trim(text);
    return same(text, "None") ? std::string() : text;
}

// Only the first comma splits, and "None" in any case becomes an empty name: "none, X" gives no
// primary and X as the second key.
KeyPair parse(std::string const& value) {
    auto const comma = value.find(',');
    if (comma == std::string::npos) return {keyName(value), {}};
    return {keyName(value.substr(0, comma)), keyName(value.substr(comma + 1))};
}

// Strafe actions are not in this table, so they are refused as mouse values.
bool isButton(std::string const& text) {
    for (auto const& buttonRow : duskmere_button_rows)
        if (same(text, buttonRow[0])) return true;
    return false;
}

// An empty primary is spelt out so that the second key keeps its column when read back: an empty
// name and "X" become "None, X".
std::string format(KeyPair const& pair) {
    std::string text = pair.primary.empty() ? "None" : pair.primary;
    if (!pair.secondary.empty()) text += ", " + pair.secondary;
    return text;
}

// Rewrites matching entries where they stand and adds the others to the section, creating it when
// absent. The section name and the entry keys must be lower case, because they are compared with
// lowered text from the file.
void setSection(std::vector<std::string>& lines, std::string const& name,
                std::vector<std::pair<std::string, std::string>> const& entries) {
    std::vector<bool> done(entries.size(), false);
    std::string current;
    bool found = false;
    std::size_t insertAt = lines.size();
    for (std::size_t j = 0; j < lines.size(); ++j) {
        auto const trimmed = trim(lines[j]);
        if (!trimmed.empty() && trimmed.front() == '[') {
            current = headerName(trimmed);
            if (current == name) {
                found = true;
                insertAt = j + 1;
            }
            continue;
        }
        if (current != name) continue;
        // Blank lines do not move the insertion point, so new entries follow the section's last
        // text or comment, ahead of any gap before the next header.
        if (!trimmed.empty()) insertAt = j + 1;
        if (trimmed.empty() || isComment(trimmed)) continue;
        auto const equals = trimmed.find('=');
        if (equals == std::string::npos) continue;
        auto const key = lower(trim(trimmed.substr(0, equals)));
        for (std::size_t e = 0; e < entries.size(); ++e) {
            if (entries[e].first != key) continue;
            // The scan goes on after a match, so a key listed twice gets the new value on both
            // lines and no stale one can win.
            lines[j] = entries[e].first + " = " + entries[e].second;
            done[e] = true;
            break;
        }
    }

    std::vector<std::string> added;
    for (std::size_t e = 0; e < entries.size(); ++e)
        if (!done[e]) added.push_back(entries[e].first + " = " + entries[e].second);

    if (!found) {
        // One blank line sets the new section apart, unless the file is empty or already ends in
        // one.
        if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + name + "]");
        insertAt = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
}

} // namespace keyboard_detail

namespace {

// Buttons start from cell 4 of their row, not from the launcher's defaults, and keep that value if
// the file does not list them. Strafing and mouse start from the defaults. When an entry is
// repeated, the last one counts.
Keyboard fromLines(std::vector<std::string> const& fileLines) {
    using keyboard_detail::isButton;
    using keyboard_detail::keyName;
    using keyboard_detail::same;

    Keyboard result = defaultKeyboard();
    for (std::size_t action = 0; action < buttonCount; ++action)
        result.keys[action] = {orEmpty(duskmere_button_rows[action][4]), {}};

    bool ownSectionSeen = false;
    std::string current;
    for (auto const& raw : fileLines) {
        auto const line = trim(raw);
        if (line.empty() || isComment(line)) continue;
        if (line.front() == '[') {
            current = headerName(line);
            if (current == "duskmere") ownSectionSeen = true;
            continue;
        }
        auto const equals = line.find('=');
        if (equals == std::string::npos) continue;
        auto const key = lower(trim(line.substr(0, equals)));
        auto const value = line.substr(equals + 1);
        if (current == "player1") {
            for (std::size_t action = 0; action < buttonCount; ++action)
                if (key == actionKey(action)) result.keys[action] = loaded(value);
        } else if (current == "duskmere") {
            for (std::size_t action = buttonCount; action < actionCount; ++action)
                if (key == actionKey(action)) result.keys[action] = loaded(value);
            for (std::size_t button = 0; button < result.mouse.size(); ++button) {
                if (key != duskmere_mouse_rows[button][0]) continue;
                // "None" or nothing unbinds the mouse button, while an unknown name leaves the
                // earlier value. A valid name is stored in lower case because the Controls page
                // compares it exactly with actionKey.
                auto const name = keyName(value);
                if (name.empty())
                    result.mouse[button].clear();
                else if (isButton(name))
                    result.mouse[button] = lower(name);
            }
        }
    }
    // Once [duskmere] exists, the buttons are taken as read. Without it, buttons that all still
    // equal cell 4 and have no second key count as never customised, and the launcher's defaults
    // replace them; a single difference keeps the file's bindings.
    if (ownSectionSeen) return result;

    for (std::size_t action = 0; action < buttonCount; ++action) {
        auto const& pair = result.keys[action];
        if (!same(pair.primary, orEmpty(duskmere_button_rows[action][4])) || !pair.secondary.empty()) return result;
    }
    return defaultKeyboard();
}

void requireWritable(Keyboard const& keyboard) {
    using keyboard_detail::isButton;
    for (auto const& pair : keyboard.keys)
        for (auto const* name : {&pair.primary, &pair.secondary})
            if (!writable(*name)) throw std::invalid_argument(fillIn(_("Invalid keyboard binding: %1$s"), {*name}));
    for (auto const& value : keyboard.mouse)
        if (!value.empty() && !isButton(value))
            throw std::invalid_argument(fillIn(_("Invalid mouse binding: %1$s"), {value}));
}

// The file's lines with both of the launcher's sections set to the keyboard.
std::vector<std::string> withKeyboard(std::vector<std::string> fileLines, Keyboard const& keyboard) {
    using keyboard_detail::format;

    std::vector<std::pair<std::string, std::string>> player;
    for (std::size_t action = 0; action < buttonCount; ++action)
        player.emplace_back(actionKey(action), format(keyboard.keys[action]));
    std::vector<std::pair<std::string, std::string>> own;
    for (std::size_t action = buttonCount; action < actionCount; ++action)
        own.emplace_back(actionKey(action), format(keyboard.keys[action]));
    for (std::size_t button = 0; button < keyboard.mouse.size(); ++button)
        own.emplace_back(duskmere_mouse_rows[button][0],
                         keyboard.mouse[button].empty() ? "None" : keyboard.mouse[button]);

    // Writing [duskmere] on each save also marks the file for fromLines, so a player who picks
    // exactly the cell 4 keys gets them back on the next load.
    keyboard_detail::setSection(fileLines, "player1", player);
    keyboard_detail::setSection(fileLines, "duskmere", own);
    return fileLines;
}

} // namespace

Keyboard loadKeyboard(std::filesystem::path const& workspace) {
    return fromLines(binding_detail::lines(filePath(workspace)));
}

void saveKeyboard(std::filesystem::path const& workspace, Keyboard const& keyboard) {
    // Checked before the file is read or written, so a rejected name leaves it unchanged.
    requireWritable(keyboard);
    auto const path = filePath(workspace);
    binding_detail::writeLines(path, withKeyboard(binding_detail::lines(path), keyboard));
}

Keyboard merge(Keyboard const& base, Keyboard const& mine, Keyboard const& theirs, Conflicts* conflicts) {
    Keyboard result = theirs;
    // An empty mouse value would leave a hole in the conflict notice, so it is given a word.
    auto const none = [](std::string const& text) { return text.empty() ? std::string("none") : text; };
    binding_detail::keepChanged(
        result.keys, base.keys, mine.keys, conflicts,
        [](std::size_t action) { return std::string(actionLabel(action)); },
        [&](KeyPair const& pair) { return none(keyboard_detail::format(pair)); });
    binding_detail::keepChanged(
        result.mouse, base.mouse, mine.mouse, conflicts,
        [](std::size_t button) { return std::string(duskmere_mouse_rows[button][1]); }, none);
    return result;
}

Keyboard saveMerged(std::filesystem::path const& workspace, Keyboard const& base, Keyboard const& mine,
                    Conflicts* conflicts) {
    // Only the player's side needs checking: fromLines has already dropped names from the file
    // that could not be written back.
    requireWritable(mine);
    Keyboard merged;
    Conflicts found;
    binding_detail::replaceUnchangedLines(filePath(workspace), [&](std::vector<std::string> const& fileLines) {
        // Starting afresh keeps the callback repeatable: if it runs again on newer lines,
        // conflicts from the earlier run are not reported twice.
        found.clear();
        merged = merge(base, mine, fromLines(fileLines), &found);
        return withKeyboard(fileLines, merged);
    });
    // Appended only after the replacement has returned, so an exception leaves the caller's list
    // as it was. A null pointer means the caller wants no report.
    if (conflicts != nullptr) conflicts->insert(conflicts->end(), found.begin(), found.end());
    return merged;
}

} // namespace launcher
