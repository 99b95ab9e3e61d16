#pragma once
// Tiny disc images built byte by byte: an ISO 9660 volume whose root holds a
// SYSTEM.CNF, stored as 2048-byte sectors or as raw 2352-byte MODE2 sectors
// with sync and header, cue sheets, and the header of a CHD image.
#include "tests/support/test_files.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace disc_images {

using test_files::TempDir;

inline std::filesystem::path put(std::filesystem::path const& file, std::string const& bytes) {
    test_files::put(file, bytes);
    return file;
}

inline void le32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}
inline void be32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * (3 - i)) & 0xFF);
}
inline void be64(std::string& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * (7 - i)) & 0xFF);
}
// Both-endian, as ISO 9660 stores its numbers.
inline void both32(std::string& b, std::size_t at, std::uint32_t v) {
    le32(b, at, v);
    be32(b, at + 4, v);
}

inline std::string directoryRecord(std::uint32_t lba, std::uint32_t size, std::string const& name, bool folder) {
    std::size_t length = 33 + name.size();
    length += length % 2;
    std::string r(length, '\0');
    r[0] = static_cast<char>(length);
    both32(r, 2, lba);
    both32(r, 10, size);
    r[25] = folder ? 2 : 0;
    r[32] = static_cast<char>(name.size());
    r.replace(33, name.size(), name);
    return r;
}

// The 24 sectors of user data: the volume descriptor at 16, its terminator,
// the root directory at 18 and the file at 19. An empty `boot` leaves the
// file's key out; `name` names the file in the root.
inline std::string volumeSectors(std::string const& boot, std::string const& key = "BOOT",
                                 std::string const& name = "SYSTEM.CNF;1") {
    std::string const config = boot.empty() ? "nothing to see\r\n" : key + " = " + boot + "\r\nTCB = 4\r\n";
    std::string data(24 * 2048, '\0');
    std::string pvd(2048, '\0');
    pvd[0] = 1;
    pvd.replace(1, 5, "CD001");
    pvd[6] = 1;
    both32(pvd, 80, 24);
    // 2048-byte blocks, little-endian then big-endian.
    pvd[129] = 8;
    pvd[130] = 8;
    std::string const root = directoryRecord(18, 2048, std::string(1, '\0'), true);
    pvd.replace(156, 34, root.substr(0, 34));
    data.replace(16 * 2048, 2048, pvd);
    std::string terminator(2048, '\0');
    terminator[0] = static_cast<char>(255);
    terminator.replace(1, 5, "CD001");
    data.replace(17 * 2048, 2048, terminator);
    std::string directory = directoryRecord(18, 2048, std::string(1, '\0'), true) +
                            directoryRecord(18, 2048, std::string(1, '\1'), true) +
                            directoryRecord(19, static_cast<std::uint32_t>(config.size()), name, false);
    data.replace(18 * 2048, directory.size(), directory);
    data.replace(19 * 2048, config.size(), config);
    return data;
}

inline std::string isoImage(std::string const& boot, std::string const& key = "BOOT",
                            std::string const& name = "SYSTEM.CNF;1") {
    return volumeSectors(boot, key, name);
}

// MODE2 Form 1 sectors: sync, the address in BCD minutes, seconds and frames
// (150 frames after the start), mode 2, the subheader twice, the data, and
// error codes left zero (nothing here checks them).
inline std::string rawImage(std::string const& boot, std::string const& key = "BOOT",
                            std::string const& name = "SYSTEM.CNF;1") {
    std::string const data = volumeSectors(boot, key, name);
    std::string raw;
    auto const bcd = [](unsigned v) { return static_cast<char>((v / 10) << 4 | (v % 10)); };
    for (std::size_t lba = 0; lba < data.size() / 2048; ++lba) {
        std::string sector(2352, '\0');
        for (int i = 1; i <= 10; ++i) sector[static_cast<std::size_t>(i)] = static_cast<char>(0xFF);
        unsigned const frames = static_cast<unsigned>(lba) + 150;
        sector[12] = bcd(frames / 75 / 60);
        sector[13] = bcd(frames / 75 % 60);
        sector[14] = bcd(frames % 75);
        sector[15] = 2;
        sector[18] = sector[22] = 8; // submode: data
        sector.replace(24, 2048, data.substr(lba * 2048, 2048));
        raw += sector;
    }
    return raw;
}

inline std::string cue(std::string const& bin) {
    return "FILE \"" + bin + "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
}

// A CHD header of `version` with `tracks` track entries in its metadata
// (versions 3 to 5 only; the others keep none).
inline std::string chdHeader(std::uint32_t version, int tracks) {
    std::uint32_t const length = version == 1 ? 76 : version == 2 ? 80 : version == 3 ? 120 : version == 4 ? 108 : 124;
    std::string b(length, '\0');
    b.replace(0, 8, "MComprHD");
    be32(b, 8, length);
    be32(b, 12, version);
    std::size_t const metaAt = version == 5 ? 48 : 36;
    if (version >= 3 && version <= 5 && tracks > 0) be64(b, metaAt, length);
    for (int t = 1; t <= tracks; ++t) {
        std::string const text = "TRACK:" + std::to_string(t) + " TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:1000";
        std::string entry(16, '\0');
        entry.replace(0, 4, "CHT2");
        entry[5] = 0;
        entry[6] = static_cast<char>(text.size() >> 8);
        entry[7] = static_cast<char>(text.size() & 0xFF);
        std::uint64_t const next = t < tracks ? b.size() + 16 + text.size() : 0;
        be64(entry, 8, next);
        b += entry + text;
    }
    return b + std::string(4096, '\x5A');
}

} // namespace disc_images
