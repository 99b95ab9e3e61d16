// What the launcher's file browser lists of a folder: the kinds of names that
// must never hang it or be chosen, the order a person expects, the filter of
// the field, and the places it offers.
#include "tests/support/test_files.hpp"
#include "ui/directory_listing.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <string>

using launcher::DirectoryEntry;
using launcher::EntryKind;
using launcher::listDirectory;
using launcher::ListingOptions;
using test_files::TempDir;
namespace fs = std::filesystem;

namespace {

// The options of a disc image field; all also lets in hidden names and files of other types.
ListingOptions discs(bool all = false) { return {launcher::splitPatterns("cue;bin;iso;chd"), all}; }

// Keeps the listing's order, so a comparison checks sorting as well as content.
std::vector<std::string> names(launcher::Listing const& listing) {
    std::vector<std::string> out;
    for (DirectoryEntry const& entry : listing.entries) out.push_back(entry.name);
    return out;
}

// The pointer leads into listing.entries, so it must not be kept longer than the listing. A
// listing passed as a temporary lasts until the end of the expression that uses the result.
DirectoryEntry const* entryNamed(launcher::Listing const& listing, std::string const& name) {
    for (DirectoryEntry const& entry : listing.entries)
        if (entry.name == name) return &entry;
    return nullptr;
}

// A folder holding every kind of name a player's disc folder may hold.
struct MixedFolder {
    TempDir dir{"listing"};
    // Whether null.iso could be made; the expectations about it apply only then.
    bool hasDevice = false;
    MixedFolder() {
        fs::path const& p = dir.path;
        test_files::put(p / "Disc 10.cue", "");
        test_files::put(p / "Disc 2.cue", "");
        test_files::put(p / "UPPER.BIN", "");
        test_files::put(p / "notes.txt", "");
        test_files::put(p / ".hidden.cue", "");
        // Nothing else creates Saves, so this call has to make the folder along with the file.
        test_files::put(p / "Saves" / "a.cue", "");
        // Set outright, as the umask could otherwise take away the access that others need: the
        // stranger in the first test must find no problem here.
        fs::permissions(p / "Saves", fs::perms(0755), fs::perm_options::replace);
        fs::create_directory(p / "Locked");
        // Mode 0700: open to the owner, closed to the stranger.
        fs::permissions(p / "Locked", fs::perms::owner_all, fs::perm_options::replace);
        // Opening a pipe to read normally waits for a writer, and there is none, so a listing that
        // opened each entry would hang here.
        EXPECT_EQ(::mkfifo((p / "pipe.bin").c_str(), 0644), 0);
        // The target is never created, so the link exists but leads nowhere.
        fs::create_symlink(p / "missing.cue", p / "gone.cue");
        // Points at itself, so following it fails with too many levels of links rather than with a
        // missing file.
        fs::create_symlink(p / "loop.iso", p / "loop.iso");
        fs::create_symlink(p / "Saves", p / "linked");
        fs::create_symlink(p / "Disc 2.cue", p / "alias.chd");
        // Device nodes need a privilege a container may lack.
        hasDevice = ::mknod((p / "null.iso").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    }
};

} // namespace

TEST(DirectoryListing, FoldersFirstThenAcceptedFilesEachKindExplained) {
    MixedFolder f;
    // Someone other than the folder's owner, as root passes every check.
    launcher::Credentials const stranger{4242, 4242, {}};
    launcher::Listing const listing = listDirectory(f.dir.path.string(), discs(), stranger);
    EXPECT_EQ(listing.error, "");

    // Folders come first, a link to one included, then files, with broken links and pipes sorted
    // among them. Case is ignored and numbers count by value, so "Disc 2" stands before "Disc 10".
    // The filter drops notes.txt, and .hidden.cue is left out as hidden.
    std::vector<std::string> expected = {"linked",     "Locked",      "Saves",    "alias.chd",
                                         "Disc 2.cue", "Disc 10.cue", "gone.cue", "loop.iso"};
    // Goes in before the last two names because null.iso sorts between loop.iso and pipe.bin.
    if (f.hasDevice) expected.push_back("null.iso");
    expected.insert(expected.end(), {"pipe.bin", "UPPER.BIN"});
    EXPECT_EQ(names(listing), expected);

    struct Case {
        char const* name;
        // For a link that works this is the kind of its target; link below tells that it was
        // reached through one.
        EntryKind kind;
        bool link;
        char const* problem;
    };
    for (Case const& c : {
             Case{"linked", EntryKind::folder, true, ""},
             Case{"Locked", EntryKind::folder, false, "Cannot be opened: no permission to read this folder."},
             Case{"Saves", EntryKind::folder, false, ""},
             Case{"alias.chd", EntryKind::file, true, ""},
             Case{"Disc 2.cue", EntryKind::file, false, ""},
             Case{"gone.cue", EntryKind::brokenLink, true, "Broken link: its target is missing."},
             Case{"loop.iso", EntryKind::brokenLink, true, "Broken link: it leads back to itself."},
             Case{"pipe.bin", EntryKind::fifo, false, "A pipe, not a file: it cannot be chosen."},
         }) {
        DirectoryEntry const* entry = entryNamed(listing, c.name);
        // Must be an ASSERT: the next lines go through the pointer.
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->kind, c.kind) << c.name;
        EXPECT_EQ(entry->link, c.link) << c.name;
        EXPECT_EQ(entry->problem, c.problem) << c.name;
    }
    if (f.hasDevice) {
        EXPECT_EQ(entryNamed(listing, "null.iso")->problem, "A device, not a file: it cannot be chosen.");
    }

    // The launcher's own user may open a folder only its owner can.
    EXPECT_EQ(entryNamed(listDirectory(f.dir.path.string(), discs()), "Locked")->problem, "");
}

TEST(DirectoryListing, ShowAllAddsOtherFilesAndHiddenNames) {
    MixedFolder f;
    // Showing all lifts two limits at once, the extension filter and the hiding of dot names, and
    // a file outside the filter carries no problem text.
    launcher::Listing const listing = listDirectory(f.dir.path.string(), discs(true));
    EXPECT_NE(entryNamed(listing, "notes.txt"), nullptr);
    EXPECT_NE(entryNamed(listing, ".hidden.cue"), nullptr);
    EXPECT_EQ(entryNamed(listing, "notes.txt")->problem, "");

    // A field without a filter takes every file, hidden names still aside.
    launcher::Listing const any = listDirectory(f.dir.path.string(), {});
    EXPECT_NE(entryNamed(any, "notes.txt"), nullptr);
    EXPECT_EQ(entryNamed(any, ".hidden.cue"), nullptr);
}

TEST(DirectoryListing, AFolderThatCannotBeReadSaysWhy) {
    MixedFolder f;
    // The link exists but its target does not, so it gives the same reason as a path that was
    // never there. The pipe must be turned down as a folder without waiting for a writer.
    for (auto const& [path, reason] : {std::pair{f.dir.path / "nowhere", "No such file or directory"},
                                       std::pair{f.dir.path / "pipe.bin", "Not a directory"},
                                       std::pair{f.dir.path / "gone.cue", "No such file or directory"}}) {
        launcher::Listing const listing = listDirectory(path.string(), discs());
        EXPECT_TRUE(listing.entries.empty()) << path;
        EXPECT_EQ(listing.error, "Cannot open " + path.string() + ": " + reason + ".");
    }
}

TEST(DirectoryListing, FiveThousandFilesInNaturalOrder) {
    TempDir dir("listing-many");
    for (int i = 1; i <= 5000; ++i) {
        std::string const name = "track " + std::to_string(i);
        // Even numbers get an extension the filter accepts, odd ones .wav, which it does not: 2500
        // of each.
        test_files::put(dir.path / (name + (i % 2 == 0 ? ".bin" : ".wav")), "");
    }
    launcher::Listing const listing = listDirectory(dir.path.string(), discs());
    // Stops the test on a wrong count, since the lines below index into the entries.
    ASSERT_EQ(listing.entries.size(), 2500u);
    EXPECT_EQ(listing.entries.front().name, "track 2.bin");
    // The accepted names run 2, 4, 6, 8, 10, so the fifth is track 10. Sorted as plain text, track
    // 10 would come before track 2.
    EXPECT_EQ(listing.entries[4].name, "track 10.bin");
    EXPECT_EQ(listing.entries.back().name, "track 5000.bin");
    EXPECT_EQ(listDirectory(dir.path.string(), discs(true)).entries.size(), 5000u);
}

TEST(DirectoryListing, NamesSortAsAPersonReadsThem) {
    struct Case {
        char const* a;
        char const* b;
    };
    // "track9.bin" and "track09a.bin" tie on the number, as 9 and 09 have the same value, so the
    // "." against the "a" decides. Where one name begins the other, the shorter comes first.
    for (Case const& c : {Case{"disc 2", "Disc 10"}, Case{"a", "B"}, Case{"track9.bin", "track09a.bin"},
                          Case{"x1", "x1y"}, Case{"", "a"}, Case{"Save 7", "save 7 copy"}}) {
        EXPECT_TRUE(launcher::namesInOrder(c.a, c.b)) << c.a << " < " << c.b;
        // Checking both directions, and equal names below, pins down a strict order, which
        // std::sort requires of its comparison.
        EXPECT_FALSE(launcher::namesInOrder(c.b, c.a)) << c.b << " > " << c.a;
    }
    EXPECT_FALSE(launcher::namesInOrder("same", "same"));
}

TEST(DirectoryListing, ExtensionsAndPaths) {
    // Extensions are put in lower case and the empty piece between ";;" is dropped. An empty
    // extension in the list could otherwise match a name such as "a.".
    std::vector<std::string> const exts = launcher::splitPatterns("cue;BIN;;iso");
    EXPECT_EQ(exts, (std::vector<std::string>{"cue", "bin", "iso"}));
    // A lone "*" gives an empty list, the same as a field without a filter.
    EXPECT_TRUE(launcher::splitPatterns("*").empty());
    // Only the part after the last point counts, in either case, and a name that is nothing but an
    // extension, like ".cue", has none.
    for (auto const& [name, accepted] :
         {std::pair{"a.cue", true}, std::pair{"A.CUE", true}, std::pair{"a.bin.txt", false}, std::pair{"cue", false},
          std::pair{".cue", false}, std::pair{"a.", false}})
        EXPECT_EQ(launcher::acceptsName(exts, name), accepted) << name;

    // A slash at the end does not count as a level, and the root is its own parent, so going up
    // ends there.
    for (auto const& [path, parent] : {std::pair{"/a/b", "/a"}, std::pair{"/a/b/", "/a"}, std::pair{"/a", "/"},
                                       std::pair{"/", "/"}, std::pair{"//", "/"}})
        EXPECT_EQ(launcher::parentFolder(path), parent) << path;
    // The root already ends in a slash, so none is added.
    EXPECT_EQ(launcher::joinPath("/", "x"), "/x");
    EXPECT_EQ(launcher::joinPath("/a", "x"), "/a/x");
}

TEST(DirectoryListing, PlacesOfferHomeMediaTheFieldsFolderAndTheLastOne) {
    TempDir dir("places");
    // Two layouts of mount folders: drives directly below run-media, and below media either
    // directly, like cdrom, or inside a folder named after the user.
    fs::path const runMedia = dir.path / "run-media";
    fs::path const media = dir.path / "media";
    fs::create_directories(runMedia / "USB STICK");
    fs::create_directories(media / "alice" / "SD CARD");
    fs::create_directories(media / "cdrom");
    // A plain file among the mounts must not be offered as a place.
    test_files::put(media / "not-a-mount.txt", "");
    std::string const home = (dir.path / "home").string();

    // The last folder equals home here and must not add a second entry, and the absent mount
    // folder is passed over without an error. Home and its games folder are never created, yet
    // both are expected, so these places are offered without having to exist.
    std::vector<launcher::Place> const places =
        launcher::browserPlaces(home, "alice", home + "/games/disc.cue", home,
                                {runMedia.string(), media.string(), (dir.path / "absent").string()});
    std::vector<std::pair<std::string, std::string>> got;
    for (launcher::Place const& place : places) got.emplace_back(place.label, place.folder);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"Home", home},
                       {"USB STICK", (runMedia / "USB STICK").string()},
                       {"SD CARD", (media / "alice" / "SD CARD").string()},
                       {"cdrom", (media / "cdrom").string()},
                       {"Current file's folder", home + "/games"},
                   }));
    // A relative value names no folder the browser could start in.
    EXPECT_EQ(launcher::browserPlaces(home, "alice", "disc.cue", "", {runMedia.string()}).size(), 2u);
}
