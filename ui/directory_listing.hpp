#pragma once
// What the launcher's own file browser shows of a folder, kept apart from
// drawing so it is checked without a window.
//
// A folder is read once, when it is entered, inside the frame that shows it,
// so listing must never wait on anything but the folder itself. Each name's
// kind comes from readdir's d_type; only names the file system does not type,
// and symbolic links, are looked at further, with a statx that neither
// triggers an automount nor asks a network server (AT_NO_AUTOMOUNT,
// AT_STATX_DONT_SYNC). A link's target must be looked at to tell a folder
// from a file from a dangling link, and that statx is the one call that
// follows a name; what it reports may be stale on a network share, which is
// harmless for a list the player picks from. No entry is ever opened: a FIFO
// would block its reader and a device may do anything.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace launcher {

enum class EntryKind {
    folder,
    file,
    brokenLink, // dangling, or a loop of links
    fifo,
    device,
    socket,
    other, // could not be looked at
};

struct DirectoryEntry {
    std::string name;
    EntryKind kind = EntryKind::other;
    bool link = false;   // a symbolic link to what `kind` says
    std::string problem; // why it cannot be opened or chosen; empty when it can
};

// Whose permissions decide whether a folder can be opened; the process's own
// by default. Root passes every check, so tests give someone else.
struct Credentials {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};
Credentials processCredentials();

// The extensions a field accepts, without dots, compared ignoring case
// ("cue;bin;iso;chd" as the system dialog's filter names them). Empty: any.
std::vector<std::string> splitPatterns(std::string_view patterns);
bool acceptsName(std::vector<std::string> const& extensions, std::string_view name);

struct ListingOptions {
    std::vector<std::string> extensions; // empty: every file
    bool showAll = false;                // every file and hidden name too
};

struct Listing {
    std::string folder;                  // as asked for, absolute
    std::vector<DirectoryEntry> entries; // folders first, then files, each in name order
    std::string error;                   // the folder itself could not be read; entries empty
};

Listing listDirectory(std::string const& folder, ListingOptions const& options,
                      Credentials const& credentials = processCredentials());

// Names as a person sorts them: ignoring case, and runs of digits by value,
// so "Disc 2" comes before "Disc 10".
bool namesInOrder(std::string_view a, std::string_view b);

// The folder above `folder` ("/" stays "/"); "/a/b/" and "/a/b" both give "/a".
std::string parentFolder(std::string const& folder);
std::string joinPath(std::string const& folder, std::string const& name);

struct Place {
    std::string label;
    std::string folder;
};

// Where the browser offers to jump: home, each mounted medium, the folder of
// the field's current value and the last folder a file was chosen from,
// skipping those that are empty or already listed. `user` names the folder
// under /run/media; `roots` are the mount folders to look in (those three
// by default; tests give their own).
std::vector<Place> browserPlaces(std::string const& home, std::string const& user, std::string const& currentValue,
                                 std::string const& lastFolder, std::vector<std::string> const& roots = {});

} // namespace launcher
