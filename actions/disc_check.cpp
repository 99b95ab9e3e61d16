/*
 * Judges in one line whether a chosen file looks like the accepted disc, or like a console BIOS,
 * from a few bounded reads. The disc check rules out archives first, then tries CHD, cue sheet and
 * bare image in that order; a cue sheet leads back to the image check at its first data track. In
 * an image the path runs from sector layout to volume descriptor, root directory, SYSTEM.CNF and
 * serial. One Reader goes through the whole disc check and carries its remaining byte budget and
 * deadline. Helpers at any depth can end the check by throwing a Stop that holds the finished
 * line.
 */
#include "disc_check.hpp"

#include "ui/translate.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace launcher {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Thrown inside the check, answered by one line at its top.
struct Stop {
    DiscLine line;
};

DiscLine refused(std::string text) { return {DiscState::refused, std::move(text)}; }
DiscLine warned(std::string text) { return {DiscState::warning, std::move(text)}; }

// Used for versions, line numbers and sizes alike, so that a number reads the same way in every
// message built here.
std::string count(std::uintmax_t value) { return disc_detail::groupedNumber(value); }

// ---- Bounded reading -------------------------------------------------------

enum class Opened { file, missing, folder, special, failed };

// Sole owner of a descriptor, together with what the open found out. It can be moved but not
// copied, since two owners would close the same descriptor twice.
class File {
public:
    File() = default;
    // The source is left with -1, so its destructor closes nothing; its other fields stay as they
    // were.
    File(File&& other) noexcept
        : fd(std::exchange(other.fd, -1)), status(other.status), error(other.error), size(other.size) {}
    File& operator=(File&& other) noexcept {
        // Without this test a self-assignment would close the descriptor it is about to keep.
        if (this != &other) {
            if (fd >= 0) ::close(fd);
            fd = std::exchange(other.fd, -1);
            status = other.status;
            error = other.error;
            size = other.size;
        }
        return *this;
    }
    File(File const&) = delete;
    ~File() {
        if (fd >= 0) ::close(fd);
    }

    int fd = -1;
    // Starts as failed, so an early return that sets just the error still reports a failure.
    Opened status = Opened::failed;
    int error = 0;
    // Taken from the open descriptor; Reader clamps its reads to it, and cue sheet offsets are
    // checked against it.
    std::uint64_t size = 0;
};

// Never blocks and never opens what is not a regular file: the type is looked
// at before the open, so a device is not even opened (some act on an open),
// and the open itself is non-blocking, so a pipe swapped in meanwhile does
// not wait for a writer. A link is resolved first and its end opened without
// following links, so the descriptor is on the file whose type was checked;
// the descriptor's own type decides in the end.
File openChecked(fs::path const& path) {
    File file;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        file.error = errno;
        // A path that runs through something that is not a folder (ENOTDIR) counts as missing too;
        // other errors, such as a denied permission, keep their errno for the message.
        file.status = errno == ENOENT || errno == ENOTDIR ? Opened::missing : Opened::failed;
        return file;
    }
    if (S_ISDIR(info.st_mode)) {
        file.status = Opened::folder;
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.status = Opened::special;
        return file;
    }
    std::error_code error;
    // Needed because the open below refuses a link as the last component: a link the user chose
    // would otherwise fail with an error instead of leading to its file.
    fs::path const real = fs::canonical(path, error);
    if (error) {
        file.error = error.value();
        return file;
    }
    do {
        file.fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) {
        file.error = errno;
        return file;
    }
    if (::fstat(file.fd, &info) != 0) {
        file.error = errno;
        return file;
    }
    // The path may have been replaced between the first look and the open, so the type is asked
    // again, this time of the descriptor that will be read.
    if (!S_ISREG(info.st_mode)) {
        file.status = Opened::special;
        return file;
    }
    file.status = Opened::file;
    file.size = static_cast<std::uint64_t>(info.st_size);
    return file;
}

// Every read of one check goes through here, against one budget and one deadline.
class Reader {
public:
    // The deadline is fixed here, once, so the time runs on between reads and is not renewed by
    // them.
    explicit Reader(CheckLimits limits) : budget(limits.readBudget), deadline(Clock::now() + limits.time) {}

    void onTime() const {
        // Looked at before a read and after a folder scan; a system call that is already waiting
        // is not interrupted, so the check can end later than the limit.
        if (Clock::now() > deadline)
            throw Stop{warned(_("Reading this file takes too long; it may be on a slow or sleeping drive. Setup can "
                                "still try it."))};
    }

    // Up to `size` bytes at `offset`; fewer at the end of the file.
    std::string read(File const& file, std::uint64_t offset, std::size_t size) {
        onTime();
        if (offset >= file.size) return {};
        // Clamped before the budget is charged, so a request reaching past the end costs just the
        // bytes that exist. With 100 bytes left in the file, a request for 2048 takes 100 from the
        // budget.
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, file.size - offset));
        // Running out of budget says nothing bad about the disc, so it ends in the warning that
        // leaves the decision to setup, not in a refusal.
        if (size > budget) throw Stop{unrecognised()};
        budget -= size;
        std::string bytes(size, '\0');
        std::size_t done = 0;
        while (done < size) {
            // pread takes its own offset, so reads may jump around the file in any order without a
            // seek. It may return less than asked, hence the loop.
            ssize_t const got = ::pread(file.fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
            if (got < 0) {
                if (errno == EINTR) continue;
                throw Stop{cannotRead(errno)};
            }
            // The file has become shorter since its size was taken; what was read so far is
            // returned, and callers must check the length they got.
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        bytes.resize(done);
        return bytes;
    }

    static DiscLine unrecognised() {
        return warned(_("The launcher does not recognise this file as a disc image. Setup can still try it."));
    }
    static DiscLine cannotRead(int error) {
        return refused(fillIn(_("This file cannot be read: %1$s."), {std::generic_category().message(error)}));
    }

private:
    std::size_t budget;
    Clock::time_point deadline;
};

// The line for a path that is no readable regular file; nothing for one that is.
std::optional<DiscLine> unusable(File const& file) {
    // No default label, so a compiler that warns about unhandled enum values can point here when
    // one is added. Only a failed open leaves the switch and reaches the errno message.
    switch (file.status) {
    case Opened::file:
        if (file.size == 0) return refused(_("This file is empty."));
        return std::nullopt;
    case Opened::missing:
        return refused(_("There is no file at this path."));
    case Opened::folder:
        return refused(_("This is a folder. Choose the file in it."));
    case Opened::special:
        return refused(_("This is not a regular file but a pipe, device or socket. Choose the file itself."));
    case Opened::failed:
        break;
    }
    return Reader::cannotRead(file.error);
}

// Little-endian 32-bit value. Out of range gives 0 instead of an error, which volume() relies on:
// an empty root record becomes sector 0 with 0 bytes, hence an empty directory and the line about
// the absent SYSTEM.CNF.
std::uint32_t le32(std::string const& b, std::size_t at) {
    if (at + 4 > b.size()) return 0;
    auto const u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

// Big-endian value of up to eight bytes, as the CHD header stores them: 00 00 00 7C gives 124.
// Bytes beyond the end of the string are left out, not read as zero, so a short string gives a
// smaller value; callers check the length where that matters.
std::uint64_t be(std::string const& b, std::size_t at, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes && at + i < b.size(); ++i)
        value = value << 8 | static_cast<unsigned char>(b[at + i]);
    return value;
}

bool startsWith(std::string const& bytes, std::string_view magic, std::size_t at = 0) {
    // The length is tested first, which also keeps substr from throwing when `at` lies past the
    // end.
    return bytes.size() >= at + magic.size() && std::string_view(bytes).substr(at, magic.size()) == magic;
}

// Goes through unsigned char because toupper is undefined for negative values, which bytes above
// 0x7F would be where char is signed.
std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// ---- Archives and other containers -----------------------------------------

std::optional<DiscLine> container(std::string const& head) {
    using namespace std::string_view_literals;
    struct Magic {
        // A view with its own length and not a C string: some signatures in this function contain
        // a zero byte, which would end a C string early.
        std::string_view bytes;
        char const* name;
    };
    static constexpr Magic archives[] = {
        {"PK\x03\x04"sv, "ZIP"},
        {"PK\x05\x06"sv, "ZIP"},
        {"PK\x07\x08"sv, "ZIP"},
        {"7z\xBC\xAF\x27\x1C"sv, "7z"},
        {"Rar!\x1A\x07"sv, "RAR"},
        {"\x1F\x8B"sv, "gzip"},
        {"\x28\xB5\x2F\xFD"sv, "Zstandard"},
    };
    for (Magic const& m : archives)
        if (startsWith(head, m.bytes))
            return refused(fillIn(_("This is a %1$s archive. Extract the disc image from it first."), {m.name}));
    // Three letters alone could begin an ordinary text, so the block size digit that follows them
    // in a bzip2 file is required as well.
    if (startsWith(head, "BZh") && head.size() > 3 && head[3] >= '1' && head[3] <= '9')
        return refused(fillIn(_("This is a %1$s archive. Extract the disc image from it first."), {"bzip2"}));
    // English wants "an" before these names.
    if (startsWith(head, "\xFD"
                         "7zXZ\0"sv))
        return refused(_("This is an xz archive. Extract the disc image from it first."));
    if (startsWith(head, "ECM\0"sv))
        return refused(_("This is an ECM image. Convert it back to a .bin with its .cue sheet first."));
    if (startsWith(head, "\0PBP"sv))
        return refused(_("This is a PBP image. Convert it back to a .bin with its .cue sheet first."));
    return std::nullopt;
}

// ---- Compressed hunks of MAME's format: the header only --------------------

DiscLine chd(Reader& reader, File const& file, std::string const& head) {
    // The header states its own length. It is accepted only in the pairs of version and length
    // listed below, so a damaged header is not searched for metadata at a meaningless offset.
    std::uint64_t const length = be(head, 8, 4);
    std::uint64_t const version = be(head, 12, 4);
    // Where each version keeps the offset of its first metadata entry.
    std::size_t metaAt = 0;
    if (version == 3 && length == 120) metaAt = 36;
    if (version == 4 && length == 108) metaAt = 36;
    if (version == 5 && length == 124) metaAt = 48;
    // Versions 1 and 2 are known but have no metadata offset here; metaAt stays 0, the walk is
    // skipped and the line comes out without a track count.
    bool const known = (version == 1 && length == 76) || (version == 2 && length == 80) || metaAt != 0;
    if (!known || head.size() < length)
        return warned(fillIn(_("This file starts like a CHD image, but its header is damaged or of a version the "
                               "launcher does not know (%1$s). Setup can still try it."),
                             {count(version)}));
    // Each track has a metadata entry of its own; entries are a chain of
    // (tag, flags, 24-bit length, next offset), stored uncompressed.
    long tracks = -1;
    std::uint64_t at = metaAt != 0 ? be(head, metaAt, 8) : 0;
    // Offset 0 ends the chain. The limit of 256 entries bounds the work on a damaged file, along
    // with the reader's budget.
    for (int entries = 0; at != 0 && entries < 256; ++entries) {
        // 16 bytes of entry header plus the first 4 of its data, which hold the track count under
        // the CHCD tag. An entry at the very end may give fewer than 20.
        std::string const entry = reader.read(file, at, 20);
        if (entry.size() < 16) break;
        std::string const tag = entry.substr(0, 4);
        if (tag == "CHTR" || tag == "CHT2" || tag == "CHGD") {
            // -1 means that no track entry was seen. The first one raises it to 0 and then to 1,
            // the second to 2.
            tracks = std::max(tracks, 0L) + 1;
        } else if (tag == "CHCD" && entry.size() >= 20) {
            tracks = static_cast<long>(be(entry, 16, 4));
        }
        // Offsets must grow along the chain, so one that points to itself or backwards cannot be
        // followed round and round.
        std::uint64_t const next = be(entry, 8, 8);
        if (next <= at) break; // a chain that loops back ends here
        at = next;
    }
    if (tracks < 0)
        return {DiscState::note,
                fillIn(_("This is a CHD image (version %1$s). Setup will read it."), {count(version)})};
    std::string const trackText =
        fillIn(translatePlural("%1$s track", "%1$s tracks", static_cast<unsigned long>(tracks)),
               {count(static_cast<std::uintmax_t>(tracks))});
    return {DiscState::note,
            fillIn(_("This is a CHD image (version %1$s, %2$s). Setup will read it."), {count(version), trackText})};
}

// ---- ISO 9660 inside an image ------------------------------------------------

struct Layout {
    // Sector n has its user data at base + n * sector + data. For sector 16 of an image that
    // starts at 0, raw mode 2 gives 16 * 2352 + 24 = 37656 and plain sectors give 16 * 2048 =
    // 32768.
    std::uint64_t base = 0; // where sector 0 starts in the file
    std::size_t sector = 0; // bytes per stored sector
    std::size_t data = 0;   // where a sector's 2048 bytes of user data start
};

// Joins the user data of consecutive sectors, leaving out the headers and checksums stored between
// them. For 5000 bytes it reads 2048, 2048 and 904. The result is shorter than asked when the file
// ends first.
std::string sectorData(Reader& reader, File const& file, Layout const& layout, std::uint64_t lba, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) {
        std::string const part = reader.read(file, layout.base + lba * layout.sector + layout.data,
                                             std::min<std::size_t>(2048, bytes - out.size()));
        out += part;
        // A short part is either the last piece wanted or the end of the file. Stopping here also
        // prevents an endless loop on empty reads past the end.
        if (part.size() < 2048) break;
        ++lba;
    }
    return out;
}

// Tests a guessed layout: with a wrong sector size or data offset, the bytes read would not begin
// with the descriptor's type and the CD001 mark.
bool hasVolumeDescriptor(Reader& reader, File const& file, Layout const& layout) {
    return startsWith(sectorData(reader, file, layout, 16, 8), "\x01"
                                                               "CD001");
}

// The layout of a raw sector read at `base`: its mode byte tells where the
// user data start (after the header, and after the subheader in mode 2).
std::optional<Layout> rawLayout(Reader& reader, File const& file, std::uint64_t base) {
    // The length is given because the pattern begins with a zero byte, which would otherwise make
    // an empty string.
    static std::string const sync("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12);
    std::string const head = reader.read(file, base, 16);
    if (!startsWith(head, sync) || head.size() < 16) return std::nullopt;
    // Byte 15 of the sector is its mode. Mode 2 puts user data at 24, other modes at 16; a wrong
    // value is caught by the descriptor test that follows.
    Layout layout{base, 2352, head[15] == 2 ? std::size_t{24} : std::size_t{16}};
    if (hasVolumeDescriptor(reader, file, layout)) return layout;
    return std::nullopt;
}

// Letter case is ignored in the comparison. Another serial gives a warning and not a refusal,
// since setup has the last word.
DiscLine serialLine(std::string const& serial, AcceptedDisc const& accepted) {
    if (upper(serial) == upper(accepted.serial))
        return {DiscState::ready, fillIn(_("%1$s, %2$s: ready to install"), {accepted.title, accepted.serial})};
    return warned(fillIn(_("This disc is %1$s, not %2$s %3$s. Setup will most likely refuse it."),
                         {serial, accepted.title, accepted.serial}));
}

// The root directory's SYSTEM.CNF, its BOOT line, and the serial in it.
DiscLine volume(Reader& reader, File const& file, Layout const& layout, AcceptedDisc const& accepted) {
    std::string const pvd = sectorData(reader, file, layout, 16, 2048);
    // The root directory's own record lies at 156 and is 34 bytes long, hence the 190. A shorter
    // descriptor gives an empty record, which le32 turns into zeros.
    std::string const root = pvd.size() >= 190 ? pvd.substr(156, 34) : std::string();
    std::uint32_t const rootLba = le32(root, 2);
    // A root directory of more than a few sectors is no PlayStation disc's.
    std::uint32_t const rootBytes = std::min<std::uint32_t>(le32(root, 10), 16 * 2048);
    std::string const directory = sectorData(reader, file, layout, rootLba, rootBytes);
    DiscLine const noConfig = warned(
        _("This disc image holds no SYSTEM.CNF, so it is no PlayStation game disc. Setup will most likely refuse it."));
    std::size_t at = 0;
    while (at < directory.size()) {
        std::size_t const length = static_cast<unsigned char>(directory[at]);
        if (length == 0) { // records never cross a sector: the rest of this one is padding
            // Moves to the start of the next sector: from 2000 to 2048, and from 2048 to 4096. It
            // moves forward even from a sector boundary, so empty sectors cannot stall the loop.
            at = (at / 2048 + 1) * 2048;
            continue;
        }
        // 34 is the smallest record with a name: 33 fixed bytes and one of name. The test keeps
        // the reads at 32 and 33 inside the directory, and keeps length - 33 below from wrapping
        // round.
        if (length < 34 || at + length > directory.size()) break;
        std::size_t const nameLength = static_cast<unsigned char>(directory[at + 32]);
        // The stored name length is not taken at its word: the name is cut at the end of its own
        // record.
        std::string name = upper(directory.substr(at + 33, std::min(nameLength, length - 33)));
        // File names on the disc carry a version, so SYSTEM.CNF;1 is compared as SYSTEM.CNF.
        if (auto const version = name.find(';'); version != std::string::npos) name.resize(version);
        if (name == "SYSTEM.CNF") {
            std::uint32_t const lba = le32(directory, at + 2);
            // The size comes from the disc and could be huge; a few lines of text need no more
            // than this cap.
            std::uint32_t const size = std::min<std::uint32_t>(le32(directory, at + 10), 4096);
            std::string const text = sectorData(reader, file, layout, lba, size);
            std::size_t line = 0;
            while (line < text.size()) {
                // Either line ending will do. A CR LF pair gives an extra empty entry, which is
                // skipped for having no equals sign.
                std::size_t end = text.find_first_of("\r\n", line);
                if (end == std::string::npos) end = text.size();
                std::string const entry = text.substr(line, end - line);
                line = end + 1;
                std::size_t const equals = entry.find('=');
                if (equals == std::string::npos) continue;
                std::string key = upper(entry.substr(0, equals));
                // The key may have blanks around it, as in "BOOT = cdrom:...", and would not match
                // with them.
                key.erase(std::remove_if(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c); }),
                          key.end());
                if (key != "BOOT" && key != "BOOT2") continue;
                std::string const serial = disc_detail::serialFromBoot(entry.substr(equals + 1));
                // A BOOT line without a usable serial does not end the search; a later line may
                // still have one.
                if (!serial.empty()) return serialLine(serial, accepted);
            }
            return warned(_("This disc's SYSTEM.CNF names no serial. Setup will most likely refuse it."));
        }
        at += length;
    }
    return noConfig;
}

// A single image file, from `base` on: raw sectors with their sync pattern,
// plain 2048-byte sectors, or 2336-byte sectors without sync and header.
DiscLine image(Reader& reader, File const& file, std::uint64_t base, AcceptedDisc const& accepted) {
    // Raw sectors come first because their sync pattern identifies them most clearly. The other
    // layouts have no such mark and are tried by looking for the volume descriptor.
    if (auto const raw = rawLayout(reader, file, base)) return volume(reader, file, *raw, accepted);
    for (Layout const layout : {Layout{base, 2048, 0}, Layout{base, 2336, 8}})
        if (hasVolumeDescriptor(reader, file, layout)) return volume(reader, file, layout, accepted);
    return Reader::unrecognised();
}

// ---- Cue sheets --------------------------------------------------------------

bool looksLikeCueSheet(std::string const& text) {
    // Text holds no zero bytes while small binary files usually do, so this turns most of them
    // away before the line scan.
    if (text.find('\0') != std::string::npos) return false;
    bool file = false;
    bool track = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // Also skips the bytes of a UTF-8 byte order mark. A newline is not in the set, so on a
        // blank line the search stops at `end` and the line is passed over.
        std::size_t const first = text.find_first_not_of(" \t\xEF\xBB\xBF", at);
        if (first < end) {
            // Six characters are enough for "TRACK " with its blank; the blank keeps a longer word
            // such as TRACKS from counting.
            std::string const word = upper(text.substr(first, 6));
            file = file || word.rfind("FILE ", 0) == 0;
            track = track || word.rfind("TRACK ", 0) == 0;
        }
        at = end + 1;
    }
    // Both words are required, since a text with a FILE line alone could be many other things.
    // Such a text goes on to the image check instead.
    return file && track;
}

// The words of a cue line; a quoted word may hold blanks.
std::vector<std::string> words(std::string const& line) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < line.size()) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        if (line[at] == '"') {
            std::size_t const close = line.find('"', at + 1);
            // A quote that is never closed takes the rest of the line as one word. An empty pair
            // of quotes gives an empty word, which the FILE command has to refuse.
            std::size_t const end = close == std::string::npos ? line.size() : close;
            out.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            // Without a further blank the search returns npos, the largest value, so min picks the
            // end of the line.
            std::size_t const end = std::min(line.find_first_of(" \t", at), line.size());
            out.push_back(line.substr(at, end - at));
            at = end;
        }
    }
    return out;
}

// Expects the mode in upper case. 0 means unknown and must be refused by the caller, which later
// divides by this size.
std::size_t sectorBytes(std::string const& mode) {
    if (mode == "AUDIO" || mode == "MODE1/2352" || mode == "MODE2/2352" || mode == "CDI/2352") return 2352;
    if (mode == "MODE1/2048") return 2048;
    if (mode == "MODE2/2336" || mode == "CDI/2336") return 2336;
    if (mode == "CDG") return 2448;
    return 0;
}

// One FILE line. Its descriptor stays open until the whole sheet is judged, so the image check
// reads the very file whose size was compared with the INDEX lines.
struct CueFile {
    std::string named;   // as the cue sheet writes it
    fs::path path;       // what is read
    std::string usedFor; // set when a fallback was read instead
    File file;
    bool binary = true; // sizes can be checked (not so for WAVE, MP3 ...)
};

struct CueTrack {
    // A position in the list of files and not a pointer, because that list may move its elements
    // as it grows.
    std::size_t file = 0;
    std::string mode;
    std::size_t sector = 0;
    std::uint64_t start = 0; // INDEX 01, in sectors
    bool hasStart = false;
};

// The file a FILE line names: beside the cue sheet, else the same name in
// another case, else (for a sheet of one file) the sheet's own name with
// .bin, as emulators do with sheets whose files were renamed.
fs::path findTrackFile(Reader& reader, fs::path const& cue, std::string const& named, bool onlyFile,
                       std::string& usedFor) {
    // A cue sheet given by bare name has an empty parent path, which opendir would not accept; the
    // current folder is meant.
    fs::path const folder = cue.parent_path().empty() ? fs::path(".") : cue.parent_path();
    fs::path const direct = fs::path(named).is_absolute() ? fs::path(named) : folder / named;
    struct stat info {};
    // Anything that exists here is returned, even a folder or a device; openChecked afterwards
    // tells them apart.
    if (::stat(direct.c_str(), &info) == 0) return direct;
    // Only the last part of the name is searched for, and only beside the sheet: "dump/Game.bin"
    // is looked for as GAME.BIN in the sheet's own folder. The sheet's own name comes second, so a
    // match by case wins.
    std::vector<std::string> wanted{upper(fs::path(named).filename().string())};
    if (onlyFile) wanted.push_back(upper(cue.stem().string() + ".bin"));
    for (std::string const& name : wanted) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) break;
        std::string found;
        int entries = 0;
        while (dirent* entry = ::readdir(dir)) {
            // Bounds the scan of a huge folder; the time limit is checked only after the folder is
            // closed, as that check may throw.
            if (++entries > 100000) break;
            if (upper(entry->d_name) == name) {
                found = entry->d_name;
                break;
            }
        }
        ::closedir(dir);
        reader.onTime();
        if (!found.empty()) {
            usedFor = named;
            return folder / found;
        }
    }
    // Nothing was found: the path as named is returned, so that opening it fails and the message
    // can quote the sheet.
    return direct;
}

DiscLine cueSheet(Reader& reader, fs::path const& cuePath, std::string const& text, AcceptedDisc const& accepted) {
    // Makes the exception but leaves the throw to the caller. The format takes the line number
    // first and the offending word second; formats without a second place get an empty word.
    auto const lineError = [](char const* format, std::size_t line, std::string const& word) {
        return Stop{refused(fillIn(format, {count(line), word}))};
    };
    // The FILE lines first, so that the fallback to the sheet's own name
    // applies only to sheets of one file.
    std::size_t fileLines = 0;
    {
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::vector<std::string> const w = words(text.substr(at, end - at));
            if (!w.empty() && upper(w[0]) == "FILE") ++fileLines;
            at = end + 1;
        }
    }

    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // The mark would otherwise stick to the first word and make it an unknown command.
        if (lineNumber == 1 && startsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> const w = words(line);
        if (w.empty()) continue;
        std::string const command = upper(w[0]);
        // These commands change nothing that is checked here, so their arguments are not examined
        // either.
        if (command == "REM" || command == "CATALOG" || command == "CDTEXTFILE" || command == "FLAGS" ||
            command == "ISRC" || command == "PERFORMER" || command == "POSTGAP" || command == "PREGAP" ||
            command == "SONGWRITER" || command == "TITLE")
            continue;
        if (command == "FILE") {
            if (w.size() < 3 || w[1].empty())
                throw lineError(_("Line %1$s of the cue sheet cannot be understood."), lineNumber, {});
            std::string const type = upper(w[2]);
            if (type != "BINARY" && type != "MOTOROLA" && type != "WAVE" && type != "MP3" && type != "AIFF" &&
                type != "FLAC" && type != "OGG")
                throw lineError(_("Line %1$s of the cue sheet has an unknown track mode or file type, %2$s."),
                                lineNumber, w[2]);
            CueFile entry;
            entry.named = w[1];
            // Other types are encoded audio, whose file size does not tell how many sectors it
            // holds; the size checks and the search for a data track leave them out.
            entry.binary = type == "BINARY" || type == "MOTOROLA";
            entry.path = findTrackFile(reader, cuePath, w[1], fileLines == 1, entry.usedFor);
            entry.file = openChecked(entry.path);
            if (entry.file.status == Opened::missing)
                throw Stop{refused(fillIn(_("The cue sheet names %1$s, which is not in its folder."), {w[1]}))};
            if (entry.file.status == Opened::folder || entry.file.status == Opened::special)
                throw Stop{refused(fillIn(_("The cue sheet names %1$s, which is not a file."), {w[1]}))};
            if (entry.file.status == Opened::failed) throw Stop{Reader::cannotRead(entry.file.error)};
            files.push_back(std::move(entry));
        } else if (command == "TRACK") {
            if (files.empty() || w.size() < 3)
                throw lineError(_("Line %1$s of the cue sheet cannot be understood."), lineNumber, {});
            std::string const mode = upper(w[2]);
            std::size_t const sector = sectorBytes(mode);
            if (sector == 0)
                throw lineError(_("Line %1$s of the cue sheet has an unknown track mode or file type, %2$s."),
                                lineNumber, w[2]);
            // A track belongs to the latest FILE line before it.
            tracks.push_back({files.size() - 1, mode, sector, 0, false});
        } else if (command == "INDEX") {
            unsigned number = 0, minutes = 0, seconds = 0, frames = 0;
            char tail = 0;
            // The extra %c catches trailing characters: "01x" would convert two items instead of
            // one and is rejected, as is "00:02:00x".
            bool const parsed = w.size() >= 3 && std::sscanf(w[1].c_str(), "%u%c", &number, &tail) == 1 &&
                                std::sscanf(w[2].c_str(), "%u:%u:%u%c", &minutes, &seconds, &frames, &tail) == 3;
            if (tracks.empty() || !parsed || seconds >= 60 || frames >= 75)
                throw lineError(_("Line %1$s of the cue sheet cannot be understood."), lineNumber, {});
            CueTrack& track = tracks.back();
            // A second has 75 frames, one sector each: 00:02:00 is sector 150, which in 2352-byte
            // sectors begins at byte 352800. The 64-bit start keeps large minute values from
            // overflowing.
            std::uint64_t const sector = (std::uint64_t{minutes} * 60 + seconds) * 75 + frames;
            CueFile const& file = files[track.file];
            // Applies to every index, pregaps included. An index exactly at the end is refused
            // too, since no sector would be left to read there.
            if (file.binary && sector * track.sector >= file.file.size)
                throw Stop{refused(fillIn(_("Line %1$s of the cue sheet points past the end of %2$s."),
                                          {count(lineNumber), file.path.filename().string()}))};
            // INDEX 01 is where the track proper begins. Index 00 and those above 1 are checked
            // for range, but they do not move the start.
            if (number == 1) {
                track.start = sector;
                track.hasStart = true;
            }
        } else {
            throw lineError(_("Line %1$s of the cue sheet has an unknown command, %2$s."), lineNumber, w[0]);
        }
    }
    if (tracks.empty()) throw Stop{refused(_("The cue sheet lists no track."))};

    for (CueTrack const& track : tracks) {
        CueFile const& file = files[track.file];
        // Only data tracks are held to whole sectors here.
        if (track.mode == "AUDIO" || track.mode == "CDG" || !file.binary) continue;
        if (file.file.size % track.sector != 0)
            throw Stop{refused(fillIn(_("%1$s holds %2$s bytes, which is not a whole number of %3$s-byte sectors. "
                                        "The dump is cut short or damaged."),
                                      {file.path.filename().string(), count(file.file.size), count(track.sector)}))};
    }

    // The first data track is taken to hold the file system, wherever it stands in the sheet. A
    // sheet with audio alone ends as unrecognised.
    auto const data = std::find_if(tracks.begin(), tracks.end(), [&](CueTrack const& t) {
        return t.mode != "AUDIO" && t.mode != "CDG" && files[t.file].binary;
    });
    // The start in sectors times the sector size gives the byte where the track begins in its
    // file. The image check finds out the layout by itself from there and does not rely on the
    // mode the sheet states.
    DiscLine line = data == tracks.end() ? Reader::unrecognised()
                                         : image(reader, files[data->file].file, data->start * data->sector, accepted);
    // Which file stood in for a missing one matters more than a ready line,
    // since the backend may not look for it the same way.
    if (line.state == DiscState::ready || line.state == DiscState::note)
        for (CueFile const& file : files)
            if (!file.usedFor.empty())
                return warned(fillIn(_("The cue sheet names %1$s, which is not in its folder; %2$s is read instead."),
                                     {file.usedFor, file.path.filename().string()}));
    return line;
}

DiscLine inspect(fs::path const& path, AcceptedDisc const& accepted, CheckLimits limits) {
    // Made before the file is opened, so the time spent opening it counts against the limit at the
    // first read.
    Reader reader(limits);
    File const file = openChecked(path);
    if (auto line = unusable(file)) return *line;
    // Enough for the archive signatures and for the longest CHD header known here, 124 bytes. A
    // smaller file simply gives a shorter head.
    std::string const head = reader.read(file, 0, 512);
    if (auto line = container(head)) return *line;
    if (startsWith(head, "MComprHD")) return chd(reader, file, head);
    // A cue sheet is a few lines of text; a larger file is not one.
    if (file.size <= 64 * 1024) {
        std::string const text = reader.read(file, 0, static_cast<std::size_t>(file.size));
        if (looksLikeCueSheet(text)) return cueSheet(reader, path, text, accepted);
    }
    // The last resort for whatever was not identified above, including small files that are no cue
    // sheet.
    return image(reader, file, 0, accepted);
}

} // namespace

// Turns both ways out of the check, a returned line and a thrown one, into a plain result, so the
// caller has no exception of these kinds to handle.
DiscLine checkDisc(fs::path const& path, AcceptedDisc const& accepted, CheckLimits limits) {
    try {
        return inspect(path, accepted, limits);
    } catch (Stop const& stop) {
        return stop.line;
    } catch (std::exception const&) {
        // An allocation that failed, a path the system cannot represent: no
        // reason to refuse the disc, so setup decides.
        return Reader::unrecognised();
    }
}

DiscLine checkBios(fs::path const& path) {
    File const file = openChecked(path);
    if (auto line = unusable(file)) return *line;
    // The size is the only test; the content is not read, so a file of the right size with other
    // content gets the ready line as well.
    if (file.size != biosBytes)
        return refused(fillIn(translatePlural("A console BIOS is 512 KiB; this file is %1$s byte.",
                                              "A console BIOS is 512 KiB; this file is %1$s bytes.",
                                              static_cast<unsigned long>(file.size)),
                              {count(file.size)}));
    return {DiscState::ready, _("512 KiB, the size of a console BIOS: ready to use.")};
}

namespace disc_detail {

// Turns a boot path into the usual form of the serial: "cdrom:\SLUS_012.34;1" is cut to
// "SLUS_012.34", split at the underscore into SLUS and 012.34, and returned as "SLUS-01234". An
// empty result means the name does not have that form.
std::string serialFromBoot(std::string_view value) {
    // The file after the device and its folders, without its version.
    std::size_t const start = value.find_last_of(":\\/");
    std::string_view name = start == std::string_view::npos ? value : value.substr(start + 1);
    name = name.substr(0, name.find_first_of("; \t\r\n"));
    std::size_t const cut = name.find_first_of("_-");
    // A name without a separator, or with nothing before it, has no letter prefix and so is no
    // serial; PSX.EXE ends here.
    if (cut == std::string_view::npos || cut == 0) return {};
    std::string prefix;
    for (char c : name.substr(0, cut)) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return {};
        prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string digits;
    for (char c : name.substr(cut + 1)) {
        // The dot only splits the digits to fit a short file name and is not part of the serial.
        if (c == '.') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) return {};
        digits += c;
    }
    if (digits.empty()) return {};
    return prefix + "-" + digits;
}

std::string groupedNumber(std::uintmax_t value) {
    // TRANSLATORS: groups the digits of a large number, as in 1,000 bytes.
    std::string const separator = C_("thousands separator", ",");
    std::string digits = std::to_string(value);
    // Works from the right, so the positions still to come are not shifted by what was inserted:
    // 1234567 becomes 1234,567 and then 1,234,567. Three digits or fewer stay as they are.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, separator);
    return digits;
}

} // namespace disc_detail

} // namespace launcher
