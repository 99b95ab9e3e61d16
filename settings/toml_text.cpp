/*
 * Scans TOML text into a flat list of entries with byte offsets, then uses those offsets to edit
 * or reorder the text without rewriting the rest. Scanner walks the text once through a single
 * cursor and yields one entry per header or key line. editInPlace looks up each wanted value among
 * the entries, collects replacements and insertions, and splices them into the original in offset
 * order. parentTablesFirst cuts the text at its headers and moves whole blocks. The scan checks
 * only the structure it needs, and an empty optional tells the caller that no result could be
 * made.
 */
#include "toml_text.hpp"

#include <algorithm>

namespace launcher::settings_detail {

bool isBareKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Gives the index of the line feed itself, not the one past it, or the text's size on a last line
// without one.
std::size_t lineEnd(std::string_view text, std::size_t i) {
    auto const end = text.find('\n', i);
    return end == std::string_view::npos ? text.size() : end;
}

// Expects text[i] to be the opening quote and returns the index just past the closing one. An
// unclosed single-line string ends at its line feed or the end of the text, an unclosed multi-line
// one at the end of the text. Callers that need a closed string must check the last character
// themselves, as key does.
std::size_t stringEnd(std::string_view text, std::size_t i) {
    char const quote = text[i];
    // Only double-quoted strings have escapes; in single-quoted ones a backslash is an ordinary
    // character and must not hide the closing quote.
    bool const escapes = quote == '"';
    auto const n = text.size();
    if (i + 2 < n && text[i + 1] == quote && text[i + 2] == quote) {
        for (i += 3; i < n;) {
            if (escapes && text[i] == '\\') {
                i += 2;
                continue;
            }
            if (text[i] != quote) {
                ++i;
                continue;
            }
            // Quotes are taken as a whole run: in """a""""" the run is five, two of content and
            // three that close. A run of one or two is content, and the search goes on after it.
            std::size_t run = 0;
            while (i + run < n && text[i + run] == quote) ++run;
            i += run;
            // Up to two quotes may stand right before the closing three.
            if (run >= 3) return i;
        }
        return n;
    }
    for (++i; i < n && text[i] != '\n'; ++i) {
        if (text[i] == quote) return i + 1;
        // The escaped character is skipped so that \" does not end the string, but a line feed is
        // left for the loop condition to stop on.
        if (escapes && text[i] == '\\' && i + 1 < n && text[i + 1] != '\n') ++i;
    }
    return i;
}

namespace {

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // Works for one pass only, since the cursor is never reset. Blank and comment lines produce no
    // entry, so their bytes lie in the gaps between entries. A line it cannot make sense of gives
    // up the whole scan rather than returning a partial list.
    std::optional<std::vector<TomlEntry>> run() {
        std::vector<TomlEntry> entries;
        std::vector<std::string> section;
        while (i_ < text_.size()) {
            std::size_t const lineBegin = i_;
            skipBlanks();
            if (i_ >= text_.size()) break;
            char const c = text_[i_];
            if (c == '\n') {
                ++i_;
                continue;
            }
            if (c == '#') {
                i_ = lineEnd(text_, i_);
                continue;
            }
            TomlEntry entry;
            entry.lineBegin = lineBegin;
            if (c == '[') {
                bool const array = at(i_ + 1) == '[';
                i_ += array ? 2 : 1;
                if (!key(entry.path)) return std::nullopt;
                if (at(i_) != ']' || (array && at(i_ + 1) != ']')) return std::nullopt;
                i_ += array ? 2 : 1;
                entry.kind = array ? TomlEntry::Kind::arrayOfTables : TomlEntry::Kind::table;
                entry.section = entry.path.size();
                section = entry.path;
            } else {
                // The path is always the full one: width under [video] becomes {video, width} with
                // section 1, while video.width above the first header has the same path with
                // section 0. editInPlace relies on that difference.
                entry.path = section;
                entry.section = section.size();
                if (!key(entry.path) || at(i_) != '=') return std::nullopt;
                ++i_;
                skipBlanks();
                entry.valueBegin = i_;
                value();
                entry.valueEnd = i_;
                // The value loses its trailing blanks, so for "1920  # wide" the range covers just
                // 1920. Dropping the carriage return too keeps a CRLF line end intact when the
                // value is replaced.
                while (entry.valueEnd > entry.valueBegin &&
                       (text_[entry.valueEnd - 1] == ' ' || text_[entry.valueEnd - 1] == '\t' ||
                        text_[entry.valueEnd - 1] == '\r'))
                    --entry.valueEnd;
                if (entry.valueEnd == entry.valueBegin) return std::nullopt;
            }
            // Only blanks and a comment may follow on the line.
            skipBlanks();
            if (at(i_) == '#') i_ = lineEnd(text_, i_);
            // This can fail only after a header, as in "[a] b = 1", because value stops at nothing
            // but a line feed, a comment or the end of the text.
            if (i_ < text_.size() && text_[i_] != '\n') return std::nullopt;
            if (i_ < text_.size()) ++i_;
            entry.next = i_;
            entries.push_back(std::move(entry));
        }
        return entries;
    }

private:
    // The '\0' past the end matches no character the callers test for, so they can look ahead
    // without a bounds check.
    char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

    void skipBlanks() {
        while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t' || text_[i_] == '\r')) ++i_;
    }

    // Bare and quoted parts joined by dots, appended to path; stops on the
    // first character that belongs to no key.
    bool key(std::vector<std::string>& path) {
        for (;;) {
            skipBlanks();
            char const c = at(i_);
            std::string part;
            if (isBareKeyChar(c)) {
                while (isBareKeyChar(at(i_))) part += text_[i_++];
            } else if (c == '"' || c == '\'') {
                auto const end = stringEnd(text_, i_);
                // Rejects an unclosed quoted part: a lone quote gives a length of 1, and "abc
                // without its end finishes on c.
                if (end - i_ < 2 || text_[end - 1] != c) return false;
                part = unquote(text_.substr(i_ + 1, end - i_ - 2), c == '"');
                i_ = end;
            } else {
                return false;
            }
            path.push_back(std::move(part));
            skipBlanks();
            if (at(i_) != '.') return true;
            ++i_;
        }
    }

    // The escapes a key could plausibly hold. Any other is kept as written,
    // so such a key only ever fails to match one of the launcher's names.
    static std::string unquote(std::string_view raw, bool escapes) {
        if (!escapes) return std::string(raw);
        std::string out;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] != '\\' || k + 1 == raw.size()) {
                out += raw[k];
                continue;
            }
            char const e = raw[++k];
            switch (e) {
            case '"':
            case '\\':
                out += e;
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            default:
                out += '\\';
                out += e;
                break;
            }
        }
        return out;
    }

    // Past one value: strings whole, brackets balanced, comments inside an
    // array skipped; it ends at the line feed or comment outside them.
    void value() {
        std::size_t depth = 0;
        while (i_ < text_.size()) {
            char const c = text_[i_];
            if (c == '"' || c == '\'') {
                i_ = stringEnd(text_, i_);
            } else if (c == '[' || c == '{') {
                ++depth;
                ++i_;
            } else if (c == ']' || c == '}') {
                // The guard keeps a stray closing bracket from wrapping the unsigned depth, which
                // would make the scan run on over the following lines.
                if (depth > 0) --depth;
                ++i_;
            } else if (c == '#') {
                if (depth == 0) return;
                i_ = lineEnd(text_, i_);
            } else if (c == '\n') {
                if (depth == 0) return;
                ++i_;
            } else {
                ++i_;
            }
        }
    }

    std::string_view text_;
    std::size_t i_ = 0;
};

// Equal paths count as a prefix too; a caller that wants strictly deeper paths must compare sizes
// as well.
bool startsWith(std::vector<std::string> const& path, std::vector<std::string> const& prefix) {
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

struct Edit {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

} // namespace

std::optional<std::vector<TomlEntry>> scanToml(std::string_view text) { return Scanner(text).run(); }

// Nothing is returned when the scan fails, a wanted table or key turns up twice, or a key is
// missing from a table that was defined without its own header. A value for which unchanged
// returns true keeps its present spelling.
std::optional<std::string> editInPlace(std::string_view original, std::vector<OwnedValue> const& values,
                                       std::function<bool(std::string_view, OwnedValue const&)> const& unchanged) {
    auto const scanned = scanToml(original);
    if (!scanned) return std::nullopt;
    auto const& entries = *scanned;
    // A file written on Windows keeps its line ends in the lines added too.
    auto const firstBreak = original.find('\n');
    std::string const eol =
        firstBreak != std::string_view::npos && firstBreak > 0 && original[firstBreak - 1] == '\r' ? "\r\n" : "\n";
    std::vector<Edit> edits;
    std::vector<std::string> newTables; // in the order of their first value
    std::vector<std::vector<OwnedValue const*>> newTableValues;
    for (auto const& owned : values) {
        std::vector<std::string> const path{owned.table, owned.key};
        std::vector<std::string> const table{owned.table};
        TomlEntry const* found = nullptr;
        TomlEntry const* header = nullptr;
        TomlEntry const* lastInHeader = nullptr;
        bool outsideHeader = false;
        bool inHeader = false;
        for (auto const& entry : entries) {
            if (entry.kind != TomlEntry::Kind::keyValue) {
                inHeader = entry.path == table && entry.kind == TomlEntry::Kind::table;
                if (inHeader) {
                    if (header != nullptr) return std::nullopt; // a table defined twice
                    header = lastInHeader = &entry;
                }
                continue;
            }
            if (inHeader) lastInHeader = &entry;
            // Catches tables written at the top level as "video.width = 1" or "video = { ... }".
            // An existing key there can still be replaced, but a missing one cannot be added,
            // since a [video] header would define the table again.
            if (entry.section == 0 && startsWith(entry.path, table)) outsideHeader = true;
            if (entry.path == path) {
                if (found != nullptr) return std::nullopt; // a key defined twice
                found = &entry;
            }
        }
        if (found != nullptr) {
            auto const written = original.substr(found->valueBegin, found->valueEnd - found->valueBegin);
            if (!unchanged(written, owned)) edits.push_back({found->valueBegin, found->valueEnd, owned.text});
            continue;
        }
        if (outsideHeader) return std::nullopt;
        std::string line = owned.key + " = " + owned.text + eol;
        if (header != nullptr) {
            // New keys go right after the table's last key, or after its header when it has none,
            // and so before any comments or blank lines that follow.
            auto const at = lastInHeader->next;
            // The table's last line may be the file's last, without a line end.
            if (at == original.size() && !original.empty() && original.back() != '\n') line = eol + line;
            edits.push_back({at, at, std::move(line)});
            continue;
        }
        auto const known = std::find(newTables.begin(), newTables.end(), owned.table);
        if (known == newTables.end()) {
            newTables.push_back(owned.table);
            newTableValues.push_back({&owned});
        } else {
            newTableValues[static_cast<std::size_t>(known - newTables.begin())].push_back(&owned);
        }
    }
    // Keys added to the same table share one offset, so the sort must be stable to keep them in
    // the order of values. The copy loop below needs ascending edits that do not overlap, or
    // edit.begin - copied would wrap.
    std::stable_sort(edits.begin(), edits.end(), [](Edit const& a, Edit const& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(original.size() + 256);
    std::size_t copied = 0;
    for (auto const& edit : edits) {
        out.append(original.substr(copied, edit.begin - copied));
        out += edit.text;
        copied = edit.end;
    }
    out.append(original.substr(copied));
    for (std::size_t t = 0; t < newTables.size(); ++t) {
        if (!out.empty() && out.back() != '\n') out += eol;
        if (!out.empty()) out += eol;
        out += "[" + newTables[t] + "]" + eol;
        for (auto const* owned : newTableValues[t]) out += owned->key + " = " + owned->text + eol;
    }
    return out;
}

// Nothing is returned when the scan fails, there are no headers, or no block has to move, so a
// result always means the order changed.
std::optional<std::string> parentTablesFirst(std::string_view text) {
    auto const scanned = scanToml(text);
    if (!scanned) return std::nullopt;
    struct Block {
        TomlEntry const* header;
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Block> blocks;
    for (auto const& entry : *scanned) {
        if (entry.kind == TomlEntry::Kind::keyValue) continue;
        // A block runs up to the next header's line, so comments written above a header travel
        // with the block before it.
        if (!blocks.empty()) blocks.back().end = entry.lineBegin;
        blocks.push_back({&entry, entry.lineBegin, text.size()});
    }
    if (blocks.empty()) return std::nullopt;
    std::vector<Block> order;
    bool moved = false;
    for (auto const& block : blocks) {
        // A plain table goes before the first placed block that lies deeper under it: [[a.b]],
        // [x], [a] becomes [a], [[a.b]], [x]. Array-of-tables blocks are always appended, which
        // keeps their elements in sequence.
        auto position = order.end();
        if (block.header->kind == TomlEntry::Kind::table) {
            position = std::find_if(order.begin(), order.end(), [&](Block const& earlier) {
                return earlier.header->path.size() > block.header->path.size() &&
                       startsWith(earlier.header->path, block.header->path);
            });
        }
        // Must come before the insert, which invalidates position and order.end().
        moved = moved || position != order.end();
        order.insert(position, block);
    }
    if (!moved) return std::nullopt;
    std::string out(text.substr(0, blocks.front().begin));
    for (auto const& block : order) {
        // The block that ended the file may lack a line feed; once moved forward, it would
        // otherwise run into the next header.
        if (!out.empty() && out.back() != '\n') out += '\n';
        out.append(text.substr(block.begin, block.end - block.begin));
    }
    return out;
}

} // namespace launcher::settings_detail
