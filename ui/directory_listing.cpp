/*
 * Reads a folder into a sorted list of entries, each with its kind and, where it cannot be used, a
 * reason, and gathers the places offered as shortcuts. listDirectory filters names first, has
 * lookAt settle the kind of those left, lets explain add a missing reason, and puts the folders
 * ahead of the other entries. A failure to open or read comes back as text in the listing, and
 * entries read before a read error are kept. Nothing is remembered between calls: the caller
 * passes in the options and the credentials that permissions are judged by.
 */
#include "directory_listing.hpp"

#include "ui/translate.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace launcher {

namespace {

// Closes the folder on every way out.
struct OpenFolder {
    // Null after either step of opening failed; error then holds the errno of that step.
    DIR* dir = nullptr;
    explicit OpenFolder(std::string const& path) {
        // O_DIRECTORY makes opening anything but a folder fail at once, never
        // block (a FIFO named like a folder, say).
        int const fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = errno;
            return;
        }
        // On success the stream owns fd and closedir closes both. On failure fd is still ours to
        // close.
        dir = ::fdopendir(fd);
        if (dir == nullptr) {
            // Saved before close, which may overwrite errno.
            error = errno;
            ::close(fd);
        }
    }
    // This initializer runs before the constructor's body, so it does not wipe an errno stored
    // there.
    int error = 0;
    ~OpenFolder() {
        if (dir != nullptr) ::closedir(dir);
    }
    // A copy would close the same stream twice.
    OpenFolder(OpenFolder const&) = delete;
    OpenFolder& operator=(OpenFolder const&) = delete;
};

// Keeps a look from setting off an automount, and lets a network filesystem answer from cached
// attributes instead of asking its server.
constexpr int noWaitFlags = AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;

EntryKind kindOfMode(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return EntryKind::folder;
    case S_IFREG:
        return EntryKind::file;
    case S_IFIFO:
        return EntryKind::fifo;
    case S_IFCHR:
    case S_IFBLK:
        return EntryKind::device;
    case S_IFSOCK:
        return EntryKind::socket;
    // lookAt, the one caller, turns this into other, so an entry listed as a broken link comes
    // from a failed statx.
    case S_IFLNK:
        return EntryKind::brokenLink;
    default:
        return EntryKind::other;
    }
}

EntryKind kindOfType(unsigned char type) {
    switch (type) {
    case DT_DIR:
        return EntryKind::folder;
    case DT_REG:
        return EntryKind::file;
    case DT_FIFO:
        return EntryKind::fifo;
    case DT_CHR:
    case DT_BLK:
        return EntryKind::device;
    case DT_SOCK:
        return EntryKind::socket;
    // Links and untyped entries land here too, but for them the value is provisional: lookAt goes
    // on to statx and replaces it.
    default:
        return EntryKind::other;
    }
}

// One permission class decides, the owner's before the group's before the others', so an owner
// shut out by the owner bits gains nothing from looser group bits. With mode 0751, a group member
// shifts by 3 and gets 5, which holds both needed bits; a stranger gets 1, may enter but not list,
// and is refused.
bool mayOpenFolder(struct statx const& st, Credentials const& who) {
    if (who.uid == 0) return true;
    unsigned const needed = S_IROTH | S_IXOTH; // to list it and reach its names
    unsigned shift = 0;                        // others
    if (st.stx_uid == who.uid) {
        shift = 6;
    } else if (st.stx_gid == who.gid ||
               std::find(who.groups.begin(), who.groups.end(), st.stx_gid) != who.groups.end()) {
        shift = 3;
    }
    return ((st.stx_mode >> shift) & needed) == needed;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    // The cast matters: tolower is undefined for negative values, which UTF-8 bytes are where char
    // is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The entry's kind and, where it cannot be used, why.
void lookAt(int dirFd, dirent const& d, DirectoryEntry& entry, Credentials const& who) {
    entry.kind = kindOfType(d.d_type);
    bool const untyped = d.d_type == DT_UNKNOWN;
    entry.link = d.d_type == DT_LNK;
    // A folder's permissions decide whether it can be opened: look at it
    // without following anything; the other typed names need nothing more.
    if (!untyped && !entry.link && entry.kind != EntryKind::folder) return;

    struct statx st {};
    int const follow = entry.link ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(dirFd, d.d_name, follow | noWaitFlags, STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID, &st) != 0) {
        // Taken at once, since the calls that build the message could change errno.
        int const error = errno;
        if (entry.link) {
            entry.kind = EntryKind::brokenLink;
            entry.problem =
                error == ELOOP ? _("Broken link: it leads back to itself.") : _("Broken link: its target is missing.");
        } else {
            entry.kind = EntryKind::other;
            entry.problem = fillIn(_("Cannot be looked at: %1$s."), {std::strerror(error)});
        }
        return;
    }
    // Without AT_SYMLINK_NOFOLLOW the answer is about the target; a link that
    // still reads as one is an automount point left untouched.
    entry.kind = kindOfMode(st.stx_mode);
    if (entry.kind == EntryKind::brokenLink) entry.kind = EntryKind::other;
    if (entry.kind == EntryKind::folder && !mayOpenFolder(st, who))
        entry.problem = _("Cannot be opened: no permission to read this folder.");
}

void explain(DirectoryEntry& entry) {
    // A reason given by lookAt is more precise and stays.
    if (!entry.problem.empty()) return;
    switch (entry.kind) {
    case EntryKind::fifo:
        entry.problem = _("A pipe, not a file: it cannot be chosen.");
        break;
    case EntryKind::device:
        entry.problem = _("A device, not a file: it cannot be chosen.");
        break;
    case EntryKind::socket:
        entry.problem = _("A socket, not a file: it cannot be chosen.");
        break;
    case EntryKind::other:
        entry.problem = _("Not a file or a folder: it cannot be chosen.");
        break;
    default:
        break;
    }
}

} // namespace

Credentials processCredentials() {
    // The effective ids, as those decide file access. The group is kept apart because getgroups
    // need not include it.
    Credentials who{::geteuid(), ::getegid(), {}};
    int const count = ::getgroups(0, nullptr);
    if (count > 0) {
        who.groups.resize(static_cast<std::size_t>(count));
        // The first call only counts. If this one fails, say because the list grew in between, the
        // groups end up empty.
        int const got = ::getgroups(count, who.groups.data());
        who.groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    return who;
}

// "cue;BIN;;iso" gives cue, bin and iso. A "*" anywhere discards the rest and returns an empty
// list, which acceptsName takes as every name.
std::vector<std::string> splitPatterns(std::string_view patterns) {
    std::vector<std::string> out;
    while (!patterns.empty()) {
        std::size_t const end = std::min(patterns.find(';'), patterns.size());
        std::string_view part = patterns.substr(0, end);
        // The last part has no semicolon after it; without the cap the view would be moved past
        // its end, which is undefined.
        patterns.remove_prefix(std::min(end + 1, patterns.size()));
        if (part == "*") return {};
        if (!part.empty()) out.push_back(lowered(part));
    }
    return out;
}

// Expects extensions in lower case, as splitPatterns returns them. "Disc.CUE" matches cue,
// "a.tar.gz" is judged by gz alone, and ".cue" is a hidden name without an extension.
bool acceptsName(std::vector<std::string> const& extensions, std::string_view name) {
    if (extensions.empty()) return true;
    std::size_t const dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string const extension = lowered(name.substr(dot + 1));
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// Compares digit runs by value and other characters without case, so "disc2" comes before
// "disc10".
bool namesInOrder(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t const si = i;
            std::size_t const sj = j;
            while (i < a.size() && digit(a[i])) ++i;
            while (j < b.size() && digit(b[j])) ++j;
            std::string_view na = a.substr(si, i - si);
            std::string_view nb = b.substr(sj, j - sj);
            while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
            while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
            // Without leading zeros the longer run is the larger number. Comparing text means that
            // no run of digits can overflow.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            // Equal values, such as 01 and 1, leave i and j at different offsets, which is why
            // each name has its own index.
            continue;
        }
        int const ca = std::tolower(static_cast<unsigned char>(a[i]));
        int const cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
    // Gives false for identical names, as std::sort requires.
    return a < b; // names equal but for case or zeros: any fixed order
}

Listing listDirectory(std::string const& folder, ListingOptions const& options, Credentials const& credentials) {
    Listing listing;
    listing.folder = folder;
    OpenFolder open(folder);
    if (open.dir == nullptr) {
        listing.error = fillIn(_("Cannot open %1$s: %2$s."), {folder, std::strerror(open.error)});
        return listing;
    }
    int const fd = ::dirfd(open.dir);
    std::vector<DirectoryEntry> folders;
    std::vector<DirectoryEntry> files;
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        dirent const* d = ::readdir(open.dir);
        if (d == nullptr) {
            if (errno != 0) listing.error = fillIn(_("Cannot read all of %1$s: %2$s."), {folder, std::strerror(errno)});
            break;
        }
        std::string_view const name = d->d_name;
        if (name == "." || name == "..") continue;
        if (!options.showAll && name.front() == '.') continue;
        DirectoryEntry entry;
        // Copied, because the next readdir may overwrite the name that d points to.
        entry.name = name;
        // Files the field cannot take are not looked at: in a folder of
        // thousands of them that is nearly all the work.
        bool const plainFile = d->d_type == DT_REG;
        if (plainFile && !options.showAll && !acceptsName(options.extensions, name)) continue;
        lookAt(fd, *d, entry, credentials);
        if (entry.kind == EntryKind::folder) {
            folders.push_back(std::move(entry));
            continue;
        }
        // Catches what the earlier filter could not judge: links to files and entries without a
        // type, whose kind is known only after the look. Pipes, devices and broken links are
        // listed whatever their extension.
        if (entry.kind == EntryKind::file && !options.showAll && !acceptsName(options.extensions, name)) continue;
        explain(entry);
        files.push_back(std::move(entry));
    }
    auto byName = [](DirectoryEntry const& a, DirectoryEntry const& b) { return namesInOrder(a.name, b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    listing.entries = std::move(folders);
    listing.entries.insert(listing.entries.end(), std::make_move_iterator(files.begin()),
                           std::make_move_iterator(files.end()));
    return listing;
}

std::string parentFolder(std::string const& folder) {
    // Trailing slashes go first, or "/home/a/" would give "/home/a" instead of "/home". The parent
    // of "/" is "/" itself.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::size_t const slash = path.rfind('/');
    if (slash == std::string::npos) return "/";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string joinPath(std::string const& folder, std::string const& name) {
    // Keeps a name under the root from becoming "//name".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

namespace {

// The folders a mount root holds, by their names alone: each may be an
// automount point, which listing the root does not wake.
std::vector<std::string> mountedUnder(std::string const& root) {
    std::vector<std::string> out;
    OpenFolder open(root);
    // A root that is missing or unreadable simply adds no places.
    if (open.dir == nullptr) return out;
    while (dirent const* d = ::readdir(open.dir)) {
        std::string_view const name = d->d_name;
        if (name.empty() || name.front() == '.') continue;
        // Links and untyped names pass, since telling whether they are folders would take a look
        // at them.
        if (d->d_type != DT_DIR && d->d_type != DT_LNK && d->d_type != DT_UNKNOWN) continue;
        out.emplace_back(name);
    }
    std::sort(out.begin(), out.end(), namesInOrder);
    return out;
}

} // namespace

std::vector<Place> browserPlaces(std::string const& home, std::string const& user, std::string const& currentValue,
                                 std::string const& lastFolder, std::vector<std::string> const& roots) {
    std::vector<Place> places;
    // The first label for a folder wins: if the current file lies directly in home, only Home is
    // listed. Paths are compared as text.
    auto add = [&places](std::string label, std::string folder) {
        if (folder.empty()) return;
        for (Place const& place : places)
            if (place.folder == folder) return;
        places.push_back({std::move(label), std::move(folder)});
    };
    add(_("Home"), home);
    // Roots given by the caller replace the usual ones entirely.
    std::vector<std::string> mountRoots = roots;
    if (mountRoots.empty()) {
        if (!user.empty()) mountRoots.push_back("/run/media/" + user);
        mountRoots.emplace_back("/media");
        mountRoots.emplace_back("/mnt");
    }
    for (std::string const& root : mountRoots) {
        for (std::string const& name : mountedUnder(root)) {
            // Some systems mount under /media/USER/LABEL.
            if (!user.empty() && name == user) {
                for (std::string const& inner : mountedUnder(joinPath(root, name)))
                    add(inner, joinPath(joinPath(root, name), inner));
                // The user's own folder is not offered, only what it holds.
                continue;
            }
            add(name, joinPath(root, name));
        }
    }
    // Only an absolute path names a folder that can be offered.
    if (!currentValue.empty() && currentValue.front() == '/')
        add(_("Current file's folder"), parentFolder(currentValue));
    add(_("Last folder"), lastFolder);
    return places;
}

} // namespace launcher
