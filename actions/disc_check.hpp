#pragma once
// A look at the disc image and the BIOS the player names, before any setup
// runs. The backend stays the one that verifies and installs; this only
// reads enough of a file to say in one line whether setup can work with it,
// so that nobody waits through a setup that was bound to fail.
//
// Everything is read by content, never by the file's extension, and bounded:
// only regular files are opened, a pipe or device never (it could block or
// never end), at most `CheckLimits::readBudget` bytes are read in all, and a
// check that runs past its time gives up with a warning. A 700 MB image
// costs a few sector reads, never a pass over the whole file.
//
// The lines are in the player's language. No ImGui, no SDL: tested alone.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace launcher {

enum class DiscState {
    ready,   // the accepted disc, or a BIOS of the right size
    note,    // nothing wrong found, nothing proven either (a compressed image)
    warning, // setup may still try it
    refused, // setup cannot work with it: installing stays disabled
};

struct DiscLine {
    DiscState state = DiscState::warning;
    std::string text;
};

// The disc the build accepts, as the Disc setup page lists it.
struct AcceptedDisc {
    std::string_view title;  // "Duskmere (USA)"
    std::string_view serial; // "DUSK-04172"
};

struct CheckLimits {
    std::size_t readBudget = std::size_t{4} << 20;
    std::chrono::milliseconds time{3000};
};

DiscLine checkDisc(std::filesystem::path const& path, AcceptedDisc const& accepted, CheckLimits limits = {});

// A console BIOS dump is exactly biosBytes long; any other file is refused.
inline constexpr std::uintmax_t biosBytes = 512 * 1024;
DiscLine checkBios(std::filesystem::path const& path);

namespace disc_detail {

// The serial a PlayStation disc boots by, from SYSTEM.CNF's BOOT value:
// "cdrom:\SLUS_012.34;1" gives "SLUS-01234". Empty when the file it boots
// is not named after a serial (an early disc booting PSX.EXE).
std::string serialFromBoot(std::string_view bootValue);

// 1234567 as "1,234,567", with the separator of the player's language.
std::string groupedNumber(std::uintmax_t value);

} // namespace disc_detail

} // namespace launcher
