/*
 * Checks when launcher::ready accepts a workspace: the digest in .build-ready must match the one
 * computed from build-release/DuskmereGame. Tests install both files, with oneShot hashing the
 * same bytes in one go as the reference, then alter or remove one and ask again. The last test
 * also compares fileDigest with that reference directly.
 */
#include "actions/psx_sha256.h"
#include "actions/readiness.hpp"

#include "digest.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using actions_test::hex;
using actions_test::oneShot;
using actions_test::pattern;

using actions_test::TempDir;
using actions_test::writeFile;

class Readiness : public ::testing::Test {
protected:
    void install(std::string const& executable, std::string const& marker) {
        writeFile(workspace.path / "build-release" / "DuskmereGame", executable);
        writeFile(workspace.path / ".build-ready", marker);
    }
    TempDir workspace;
};

TEST_F(Readiness, MarkerRules) {
    std::string const game = pattern(5000);
    std::string const digest = oneShot(game);
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string wrongDigit = digest;
    wrongDigit[10] = 'g';

    struct Case {
        char const* what;
        std::string marker;
        bool ready;
    };
    // Leading whitespace is skipped and the first word must be the digest in lower case, all 64
    // characters of it; what follows after whitespace is ignored. The 65-character case shows that
    // a matching beginning is not enough.
    Case const cases[] = {
        {"the digest alone", digest, true},
        {"the digest and a newline", digest + "\n", true},
        {"the digest followed by further text", digest + "\nDuskmereGame built 2026-12-13\n", true},
        {"leading whitespace", " \t\n" + digest, true},
        {"the digest and a word on the same line", digest + "  build-release/DuskmereGame", true},
        {"upper case", upper, false},
        {"63 characters", digest.substr(0, 63), false},
        {"65 characters", digest + "0", false},
        {"a non-hexadecimal character", wrongDigit, false},
        {"an empty file", "", false},
        {"only whitespace", " \n\t\n", false},
        {"another file's digest", oneShot(game + "x"), false},
    };
    for (auto const& c : cases) {
        install(game, c.marker);
        EXPECT_EQ(launcher::ready(workspace.path), c.ready) << c.what;
    }
}

TEST_F(Readiness, MissingFiles) {
    EXPECT_FALSE(launcher::ready(workspace.path)) << "nothing installed";

    std::string const game = pattern(100);
    install(game, oneShot(game));
    ASSERT_TRUE(launcher::ready(workspace.path));

    std::filesystem::remove(workspace.path / "build-release" / "DuskmereGame");
    EXPECT_FALSE(launcher::ready(workspace.path)) << "executable removed";

    // Puts the executable back, so that the missing marker is the only reason left for the next
    // refusal.
    install(game, oneShot(game));
    std::filesystem::remove(workspace.path / ".build-ready");
    EXPECT_FALSE(launcher::ready(workspace.path)) << "marker removed";

    EXPECT_FALSE(launcher::ready(workspace.path / "no-such-workspace"));
}

TEST_F(Readiness, OneChangedByteMakesTheBuildNotReady) {
    std::string game = pattern(200000);
    install(game, oneShot(game));
    ASSERT_TRUE(launcher::ready(workspace.path));

    // The size stays at 200000 and the marker is untouched. Byte 123456 lies in the second 64 KiB
    // piece (65536 to 131071), so hashing only the first would miss the change.
    game[123456] = static_cast<char>(game[123456] ^ 0x01);
    writeFile(workspace.path / "build-release" / "DuskmereGame", game);
    EXPECT_FALSE(launcher::ready(workspace.path));
}

// The file is read in 64 KiB pieces; sizes at and around whole pieces must
// hash as the whole buffer does, including the empty last read.
TEST_F(Readiness, PieceBoundaries) {
    // The last size is 196672: three whole pieces and 64 bytes, one SHA-256 block.
    for (std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 131072u, 3u * 65536u + 64u}) {
        std::string const game = pattern(size);
        install(game, oneShot(game) + "\n");
        EXPECT_TRUE(launcher::ready(workspace.path)) << size << " bytes";
        EXPECT_EQ(launcher::readiness_detail::fileDigest(workspace.path / "build-release" / "DuskmereGame"),
                  oneShot(game));
    }
    // The loop compares two computed digests with each other; this written-out value pins the
    // result itself, for two whole pieces.
    EXPECT_EQ(oneShot(pattern(131072)), "2af5d3dffc8442daccee445639ed726c2148eb693ee20407214076bc65c14fc3");
}

} // namespace
