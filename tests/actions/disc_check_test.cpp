// The look at a named disc image or BIOS: small images, cue sheets, archives
// and odd files made here, each with the one line the player reads.
#include "actions/disc_check.hpp"
#include "actions/disc_check_worker.hpp"
#include "disc_images.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using launcher::DiscLine;
using launcher::DiscState;
using namespace disc_images;

// Checks the verdict line given for a disc image or BIOS path, and the worker that runs such
// checks on another thread. A disc case makes a file in a TempDir, passes it to checkDisc with the
// accepted disc below, and compares state and wording exactly, so a changed sentence in the
// launcher must be changed here too. Serial parsing is tested directly on boot strings. The worker
// tests pass in a lambda in place of the real check, so they decide when a check ends and need no
// files.
launcher::AcceptedDisc const accepted{"Duskmere (USA)", "DUSK-04172"};

// Gives the state as a word, so that a failed comparison prints "warning" and "refused" instead of
// raw enum values.
std::string stateName(DiscState state) {
    switch (state) {
    case DiscState::ready:
        return "ready";
    case DiscState::note:
        return "note";
    case DiscState::warning:
        return "warning";
    case DiscState::refused:
        return "refused";
    }
    // Reached only by a value outside the cases above. With no default label, a compiler that
    // warns about switches can point out a new enumerator that has no word yet.
    return "?";
}

} // namespace

// Walks one table of files and expected verdicts. The serial in a line follows from the boot path
// put into the image: SLUS_012.34 becomes SLUS-01234, which differs from the accepted DUSK-04172
// and so gives a warning.
TEST(DiscCheck, EachKindOfFileGetsItsLine) {
    TempDir dir;
    fs::path const d = dir.path;
    struct Case {
        char const* name;
        // Called when the loop reaches the case, not while the table is built. The first case and
        // the ZIP case both write a.bin, so making all files up front would leave only the later
        // content for both.
        std::function<fs::path()> make;
        DiscState state;
        std::string line;
    };
    std::vector<Case> const cases = {
        {"raw MODE2/2352, the accepted disc", [&] { return put(d / "a.bin", rawImage("cdrom:\\DUSK_041.72;1")); },
         DiscState::ready, "Duskmere (USA), DUSK-04172: ready to install"},
        {"ISO, the accepted disc", [&] { return put(d / "a.iso", isoImage("cdrom:\\DUSK_041.72;1")); },
         DiscState::ready, "Duskmere (USA), DUSK-04172: ready to install"},
        {"raw, a European disc", [&] { return put(d / "e.bin", rawImage("cdrom:\\SLES_012.34;1")); },
         DiscState::warning,
         "This disc is SLES-01234, not Duskmere (USA) DUSK-04172. Setup will most likely refuse it."},
        {"ISO, an American disc of another game",
         [&] { return put(d / "u.iso", isoImage("cdrom0:\\SLUS_012.34;1", "BOOT")); }, DiscState::warning,
         "This disc is SLUS-01234, not Duskmere (USA) DUSK-04172. Setup will most likely refuse it."},
        {"ISO, a Japanese disc", [&] { return put(d / "j.iso", isoImage("cdrom:SLPS_000.01;1")); }, DiscState::warning,
         "This disc is SLPS-00001, not Duskmere (USA) DUSK-04172. Setup will most likely refuse it."},
        {"ISO booting PSX.EXE", [&] { return put(d / "p.iso", isoImage("cdrom:\\PSX.EXE;1")); }, DiscState::warning,
         "This disc's SYSTEM.CNF names no serial. Setup will most likely refuse it."},
        {"ISO without SYSTEM.CNF", [&] { return put(d / "n.iso", isoImage("", "BOOT", "README.TXT;1")); },
         DiscState::warning,
         "This disc image holds no SYSTEM.CNF, so it is no PlayStation game disc. Setup will most likely refuse "
         "it."},
        {"cue and its track",
         [&] {
             // Cue cases have a folder each, because another .bin beside the sheet may be read in
             // place of a missing track, as the renamed case expects. In a shared folder one
             // case's track could change another's verdict.
             put(d / "ok" / "Duskmere (USA).bin", rawImage("cdrom:\\DUSK_041.72;1"));
             return put(d / "ok" / "Duskmere (USA).cue", cue("Duskmere (USA).bin"));
         },
         DiscState::ready, "Duskmere (USA), DUSK-04172: ready to install"},
        {"cue whose track is missing",
         [&] {
             // The first track is present and good; only the second file is missing. One readable
             // track must not be enough to accept the sheet.
             put(d / "miss" / "track01.bin", rawImage("cdrom:\\DUSK_041.72;1"));
             return put(d / "miss" / "game.cue",
                        cue("track01.bin") + "FILE \"audio02.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
         },
         DiscState::refused, "The cue sheet names audio02.bin, which is not in its folder."},
        {"cue whose track was renamed: the sheet's own name is read",
         [&] {
             // The single .bin present has another name than the sheet gives. That is a warning
             // and not a refusal, and the line must tell both names.
             put(d / "renamed" / "Duskmere.bin", rawImage("cdrom:\\DUSK_041.72;1"));
             return put(d / "renamed" / "Duskmere.cue", cue("Duskmere (Track 1).bin"));
         },
         DiscState::warning,
         "The cue sheet names Duskmere (Track 1).bin, which is not in its folder; Duskmere.bin is read instead."},
        {"cue naming its track in another case",
         [&] {
             // Needs a case-sensitive file system under the temporary folder. On any other,
             // DUSKMERE.BIN would already find this file and no warning would be due.
             put(d / "case" / "duskmere.bin", rawImage("cdrom:\\DUSK_041.72;1"));
             return put(d / "case" / "x.cue", cue("DUSKMERE.BIN"));
         },
         DiscState::warning,
         "The cue sheet names DUSKMERE.BIN, which is not in its folder; duskmere.bin is read instead."},
        {"cue whose track is cut short",
         [&] {
             // Keeps 20 whole sectors and 1,000 bytes of the next: 47,040 + 1,000 = 48,040.
             // Sectors 16 to 19, with the volume descriptor, root directory and SYSTEM.CNF,
             // survive the cut, so the refusal must come from the length and not from an
             // unreadable serial.
             put(d / "short" / "t.bin", rawImage("cdrom:\\DUSK_041.72;1").substr(0, 2352 * 20 + 1000));
             return put(d / "short" / "t.cue", cue("t.bin"));
         },
         DiscState::refused,
         "t.bin holds 48,040 bytes, which is not a whole number of 2,352-byte sectors. The dump is cut short or "
         "damaged."},
        {"cue with an INDEX past the end",
         [&] {
             put(d / "past" / "t.bin", rawImage("cdrom:\\DUSK_041.72;1"));
             return put(d / "past" / "t.cue",
                        cue("t.bin") + "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:02:00\n");
         },
         DiscState::refused, "Line 5 of the cue sheet points past the end of t.bin."},
        {"cue with an unknown command",
         [&] {
             put(d / "cmd" / "t.bin", rawImage("cdrom:\\DUSK_041.72;1"));
             return put(d / "cmd" / "t.cue", "REM made by hand\r\n" + cue("t.bin") + "SPEED 2X\r\n");
         },
         DiscState::refused, "Line 5 of the cue sheet has an unknown command, SPEED."},
        {"cue with an unknown mode",
         [&] {
             // The sheet is written out here because cue() has MODE2/2352 fixed in its text.
             put(d / "mode" / "t.bin", rawImage("cdrom:\\DUSK_041.72;1"));
             return put(d / "mode" / "t.cue", "FILE \"t.bin\" BINARY\n  TRACK 01 MODE3/2352\n    INDEX 01 00:00:00\n");
         },
         DiscState::refused, "Line 2 of the cue sheet has an unknown track mode or file type, MODE3/2352."},
        {"cue naming a folder",
         [&] {
             // Makes t.bin itself a folder. The name exists, so the line must differ from the one
             // for a missing track.
             fs::create_directories(d / "folder" / "t.bin");
             return put(d / "folder" / "t.cue", cue("t.bin"));
         },
         DiscState::refused, "The cue sheet names t.bin, which is not a file."},
        {"CHD version 5 with two tracks", [&] { return put(d / "a.chd", chdHeader(5, 2)); }, DiscState::note,
         "This is a CHD image (version 5, 2 tracks). Setup will read it."},
        {"CHD version 5, one track", [&] { return put(d / "b.chd", chdHeader(5, 1)); }, DiscState::note,
         "This is a CHD image (version 5, 1 track). Setup will read it."},
        {"CHD version 2, which lists no tracks", [&] { return put(d / "c.chd", chdHeader(2, 0)); }, DiscState::note,
         "This is a CHD image (version 2). Setup will read it."},
        {"CHD of an unknown version", [&] { return put(d / "d.chd", chdHeader(9, 0)); }, DiscState::warning,
         "This file starts like a CHD image, but its header is damaged or of a version the launcher does not know "
         "(9). Setup can still try it."},
        {"ZIP", [&] { return put(d / "a.bin", std::string("PK\x03\x04", 4) + std::string(200, 'z')); },
         DiscState::refused, "This is a ZIP archive. Extract the disc image from it first."},
        {"7z", [&] { return put(d / "a.7z", std::string("7z\xBC\xAF\x27\x1C", 6) + std::string(200, 'z')); },
         DiscState::refused, "This is a 7z archive. Extract the disc image from it first."},
        {"RAR", [&] { return put(d / "a.rar", std::string("Rar!\x1A\x07\x01\x00", 8) + std::string(200, 'z')); },
         DiscState::refused, "This is a RAR archive. Extract the disc image from it first."},
        {"gzip", [&] { return put(d / "a.gz", std::string("\x1F\x8B\x08\x00", 4) + std::string(200, 'z')); },
         DiscState::refused, "This is a gzip archive. Extract the disc image from it first."},
        {"xz",
         [&] {
             // The literal is split after \xFD because a hex escape takes as many hex digits as
             // follow, and the 7 would be read as part of it. The length 6 is given so that the
             // closing NUL of the signature is kept.
             return put(d / "a.xz", std::string("\xFD"
                                                "7zXZ\x00",
                                                6) +
                                        std::string(200, 'z'));
         },
         DiscState::refused, "This is an xz archive. Extract the disc image from it first."},
        {"zstd", [&] { return put(d / "a.zst", std::string("\x28\xB5\x2F\xFD", 4) + std::string(200, 'z')); },
         DiscState::refused, "This is a Zstandard archive. Extract the disc image from it first."},
        {"bzip2", [&] { return put(d / "a.bz2", "BZh91AY&SY" + std::string(200, 'z')); }, DiscState::refused,
         "This is a bzip2 archive. Extract the disc image from it first."},
        {"ECM", [&] { return put(d / "a.ecm", std::string("ECM\0", 4) + std::string(200, 'z')); }, DiscState::refused,
         "This is an ECM image. Convert it back to a .bin with its .cue sheet first."},
        {"PBP", [&] { return put(d / "EBOOT.PBP", std::string("\0PBP", 4) + std::string(200, 'z')); },
         DiscState::refused, "This is a PBP image. Convert it back to a .bin with its .cue sheet first."},
        {"empty file", [&] { return put(d / "empty.bin", ""); }, DiscState::refused, "This file is empty."},
        {"folder",
         [&] {
             // The name ends in .bin, so the verdict has to come from the file type and not from
             // the extension.
             fs::create_directories(d / "a folder.bin");
             return d / "a folder.bin";
         },
         DiscState::refused, "This is a folder. Choose the file in it."},
        {"pipe",
         [&] {
             // Opening a pipe for reading normally blocks until a writer comes, and none comes
             // here. A check that opened it that way before looking at its type would hang the
             // test.
             EXPECT_EQ(::mkfifo((d / "pipe.bin").c_str(), 0600), 0);
             return d / "pipe.bin";
         },
         DiscState::refused, "This is not a regular file but a pipe, device or socket. Choose the file itself."},
        {"device", [&] { return fs::path("/dev/zero"); }, DiscState::refused,
         "This is not a regular file but a pipe, device or socket. Choose the file itself."},
        {"nothing there", [&] { return d / "no such.cue"; }, DiscState::refused, "There is no file at this path."},
        {"too small to hold a volume", [&] { return put(d / "small.bin", "a stand-in disc"); }, DiscState::warning,
         "The launcher does not recognise this file as a disc image. Setup can still try it."},
        {"raw sectors without a volume",
         [&] {
             // Starts from a good image, so that the sectors keep their sync and headers and only
             // the volume's mark is broken.
             std::string bytes = rawImage("cdrom:\\DUSK_041.72;1");
             // Sector 16 begins at 16 * 2352; 24 bytes of sync, header and subheader and one type
             // byte come before the C that is overwritten.
             bytes[16 * 2352 + 24 + 1] = 'X'; // CD001 no more
             return put(d / "novolume.bin", bytes);
         },
         DiscState::warning, "The launcher does not recognise this file as a disc image. Setup can still try it."},
    };
    for (Case const& c : cases) {
        // Set before make() runs, so a failure inside it, such as mkfifo's, also carries the
        // case's name.
        SCOPED_TRACE(c.name);
        DiscLine const line = launcher::checkDisc(c.make(), accepted);
        // Both values are checked with EXPECT, so a wrong state does not hide a wrong text and the
        // remaining cases still run.
        EXPECT_EQ(stateName(line.state), stateName(c.state));
        EXPECT_EQ(line.text, c.line);
    }
}

TEST(DiscCheck, AFileThePlayerMayNotReadIsRefusedWithTheReason) {
    // Permission bits do not stop root, so the file would be read and the expected refusal would
    // not come.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir dir;
    fs::path const file = put(dir.path / "locked.bin", rawImage("cdrom:\\DUSK_041.72;1"));
    // Taken away only after the image is written. TempDir can still delete the file, since that
    // depends on the folder's permissions.
    fs::permissions(file, fs::perms::none);
    DiscLine const line = launcher::checkDisc(file, accepted);
    EXPECT_EQ(stateName(line.state), "refused");
    // The words after the colon are the system's own text for EACCES, in English.
    EXPECT_EQ(line.text, "This file cannot be read: Permission denied.");
}

TEST(DiscCheck, ALinkedImageIsReadThroughItsLink) {
    TempDir dir;
    put(dir.path / "store" / "disc.bin", rawImage("cdrom:\\DUSK_041.72;1"));
    // The link is judged by its target; a check that looked at the link itself would not find a
    // regular file.
    fs::create_symlink(dir.path / "store" / "disc.bin", dir.path / "link.bin");
    EXPECT_EQ(stateName(launcher::checkDisc(dir.path / "link.bin", accepted).state), "ready");
}

TEST(DiscCheck, AHugeSparseImageIsJudgedByItsHeadersAlone) {
    TempDir dir;
    fs::path const file = put(dir.path / "big.bin", rawImage("cdrom:\\DUSK_041.72;1"));
    // Grows the file with zeros behind the 24 real sectors. Dividing and multiplying by 2352
    // rounds 734,003,200 down to 734,002,752 bytes, so the size is still a whole number of sectors
    // and the length gives no cause for refusal.
    fs::resize_file(file, std::uintmax_t{700} * 1024 * 1024 / 2352 * 2352);
    // A budget far below the file's size: only headers may be read.
    DiscLine const line = launcher::checkDisc(file, accepted, {64 * 1024, std::chrono::milliseconds(3000)});
    // The whole volume takes 24 * 2352 = 56,448 bytes, so what is needed for this line lies within
    // the 65,536 allowed.
    EXPECT_EQ(line.text, "Duskmere (USA), DUSK-04172: ready to install");
}

// Size alone decides here. The expected lines also fix the number format: 513 * 1024 is shown as
// 525,312, with commas, and a single byte is "1 byte" without the plural.
TEST(DiscCheck, TheBiosMustBe512KiB) {
    TempDir dir;
    struct Case {
        std::size_t size;
        DiscState state;
        char const* line;
    };
    for (Case const& c :
         {Case{512 * 1024, DiscState::ready, "512 KiB, the size of a console BIOS: ready to use."},
          Case{513 * 1024, DiscState::refused, "A console BIOS is 512 KiB; this file is 525,312 bytes."},
          Case{1000, DiscState::refused, "A console BIOS is 512 KiB; this file is 1,000 bytes."},
          Case{1, DiscState::refused, "A console BIOS is 512 KiB; this file is 1 byte."},
          Case{0, DiscState::refused, "This file is empty."}}) {
        SCOPED_TRACE(c.size);
        // Each case overwrites the same bios.bin. The filler is the letter b throughout, so the
        // ready case shows that the content is not examined.
        DiscLine const line = launcher::checkBios(put(dir.path / "bios.bin", std::string(c.size, 'b')));
        EXPECT_EQ(stateName(line.state), stateName(c.state));
        EXPECT_EQ(line.text, c.line);
    }
    EXPECT_EQ(launcher::checkBios(dir.path).text, "This is a folder. Choose the file in it.");
}

// The serial is the last part of the boot path, with the underscore turned into a dash, the dot
// dropped and letters raised: slus_000.05 gives SLUS-00005.
TEST(DiscCheck, SerialsAreReadFromTheBootLine) {
    struct Case {
        char const* boot;
        char const* serial;
    };
    // The strings vary what may surround the serial: spaces, cdrom0, a missing backslash, a
    // folder, no ;1. MAIN_X.EXE has four letters and an underscore but no digits, so it must give
    // an empty serial.
    for (Case const& c : {Case{" cdrom:\\SLUS_012.34;1", "SLUS-01234"}, Case{"cdrom:\\DUSK_041.72;1", "DUSK-04172"},
                          Case{"cdrom:SCES_123.45;1", "SCES-12345"}, Case{"cdrom0:\\SLES_503.30;1", "SLES-50330"},
                          Case{"cdrom:\\GAME\\SLPM_860.01;1 ", "SLPM-86001"}, Case{"cdrom:\\slus_000.05", "SLUS-00005"},
                          Case{"cdrom:\\PSX.EXE;1", ""}, Case{"cdrom:\\MAIN_X.EXE;1", ""}, Case{"", ""}}) {
        EXPECT_EQ(launcher::disc_detail::serialFromBoot(c.boot), c.serial) << c.boot;
    }
}

TEST(DiscCheckWorker, TheNewestRequestWinsAndTypingIsDebounced) {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> checked;
    // Notes each path it is asked to check. It runs on another thread than the test, hence the
    // mutex around the list.
    launcher::DiscCheckWorker worker([&](launcher::DiscField, std::string const& path) {
        std::lock_guard lock(mutex);
        checked.push_back(path);
        cv.notify_all();
        // The text carries the path, so the expectations below can tell whose result is shown.
        return DiscLine{DiscState::ready, "line for " + path};
    });
    // Atomic because the wake callback need not run on the test's thread.
    std::atomic<int> wakes{0};
    worker.setWake([&] { ++wakes; });

    // Typed letter by letter: only what stands when typing pauses is checked.
    using std::chrono::milliseconds;
    // Each request replaces the one before it while the 100 ms pause is still running. The loop
    // must therefore be quicker than that pause, or a prefix such as "/dis" would be checked too.
    for (std::string const path : {"/d", "/di", "/dis", "/disc"})
        worker.request(launcher::DiscField::disc, path, milliseconds(100));
    auto const shown = worker.shown(launcher::DiscField::disc, "/disc");
    // Stops the test here if nothing is shown, since the next line dereferences the result.
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->checking);
    EXPECT_FALSE(worker.shown(launcher::DiscField::disc, "/dis")) << "an older path shows nothing";
    {
        std::unique_lock lock(mutex);
        // The predicate covers a check that ran before this wait began, as well as spurious
        // wakeups.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !checked.empty(); }));
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The signal above is sent from inside the check, before its line is returned, so the result
    // may not be visible yet. Polling bridges that gap, with a deadline in case it never clears.
    while (worker.shown(launcher::DiscField::disc, "/disc")->checking && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(1));
    EXPECT_EQ(worker.shown(launcher::DiscField::disc, "/disc")->line.text, "line for /disc");
    EXPECT_GE(wakes.load(), 1);
    {
        std::lock_guard lock(mutex);
        // Exactly one entry, so none of the shorter paths was ever checked.
        EXPECT_EQ(checked, std::vector<std::string>{"/disc"});
    }

    // The BIOS field has its own request beside the disc's.
    worker.request(launcher::DiscField::bios, "/bios");
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (worker.shown(launcher::DiscField::bios, "/bios")->checking && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(1));
    EXPECT_EQ(worker.shown(launcher::DiscField::bios, "/bios")->line.text, "line for /bios");
    // The disc's result must still be there after the BIOS request; one field does not clear the
    // other.
    EXPECT_EQ(worker.shown(launcher::DiscField::disc, "/disc")->line.text, "line for /disc");
}

TEST(DiscCheckWorker, ACheckThatHangsDoesNotHoldUpTheEnd) {
    // These locals stand outside the inner block because the check goes on using them after the
    // worker is gone.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    bool finished = false;
    auto const started = std::chrono::steady_clock::now();
    {
        launcher::DiscCheckWorker worker([&](launcher::DiscField, std::string const&) {
            std::unique_lock lock(mutex);
            // Blocks like a drive that does not answer. Nothing sets release until the worker has
            // been destroyed.
            cv.wait(lock, [&] { return release; });
            finished = true;
            cv.notify_all();
            return DiscLine{};
        });
        worker.request(launcher::DiscField::disc, "/net/asleep.bin");
        // Gives the check time to begin, so that the destructor meets one already running. The
        // last wait relies on this as well, because only a check that has begun sets finished.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The worker's destructor has just run. One that waited for the check would never get here, as
    // release is still false; the bound catches one that gives up too late.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The check ends on its own once the drive answers; the test's locals
    // must outlive it.
    std::unique_lock lock(mutex);
    release = true;
    cv.notify_all();
    // Waiting releases the mutex, which lets the check go on. It sets finished and notifies while
    // holding that mutex, so the test resumes only after the check's last use of cv.
    cv.wait(lock, [&] { return finished; });
}
