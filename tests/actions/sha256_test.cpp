/*
 * Checks a streaming SHA-256 in two ways: against fixed digests and against itself. Fixed messages
 * go through oneShot and are compared with known values, then the same kind of message is fed in
 * random pieces through init, update and final and must give the oneShot digest. The last tests
 * cover empty updates and using a context again, which needs a new init after final.
 */
#include "actions/psx_sha256.h"

#include "digest.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using actions_test::hex;
using actions_test::oneShot;
using actions_test::pattern;

// The messages are 0, 3, 56, 112 and 1,000,000 bytes long. The million is exactly 15625 blocks of
// 64, so its padding fills a block of its own.
TEST(Sha256, PublishedVectors) {
    struct Case {
        std::string message;
        char const* digest;
    };
    Case const cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "stu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Prints the length rather than the message, which may be a million bytes.
    for (auto const& c : cases)
        EXPECT_EQ(oneShot(c.message), c.digest) << "message of " << c.message.size() << " bytes";
}

// Lengths around the padding boundary (55 fits the length in the same block,
// 56 needs a second one) and whole blocks and pieces.
TEST(Sha256, LengthsAroundPaddingAndBlockBoundaries) {
    struct Case {
        std::size_t size;
        char const* digest;
    };
    // Padding adds one byte and an 8-byte length: 55 + 9 is 64 and fits one block, while 56 + 9 is
    // 65 and does not. 64 and 65536 end exactly on a block.
    Case const cases[] = {
        {55, "8aa994584139d128848eeebc4e815639ba5ab6e6e39574195a63ac4f14f7c43b"},
        {56, "ad574708f75c044c9b85de64cb568ee7711ff4f36448c6242f053ba8f6cc2b63"},
        {63, "280ed3e8ff1df845b2e7dfe6ac6cee817bef20e783cc65abc41b818b4d2fe076"},
        {64, "c6ab9724ade5b6a7a1edfffb12f3aa9181351355af8fd08c919952ad211339dd"},
        {65536, "ef4636928161808e87035fa51983821677527ccd9661991c5d0126a778b2268a"},
    };
    for (auto const& c : cases) EXPECT_EQ(oneShot(pattern(c.size)), c.digest) << c.size << " bytes";
}

TEST(Sha256, AnySplitGivesTheOneShotDigest) {
    std::mt19937 random(20261213);
    for (std::size_t size : {0u, 1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 128u, 1000u, 65536u, 70001u}) {
        std::string const message = pattern(size);
        // This test shows that all splits agree with oneShot; the fixed digests above show that
        // oneShot is right.
        std::string const expected = oneShot(message);
        for (int round = 0; round < 20; ++round) {
            psx_sha256_ctx ctx;
            psx_sha256_init(&ctx);
            std::size_t at = 0;
            // For size 0 the loop never runs, which tests final straight after init.
            while (at < size) {
                // Mostly small pieces, sometimes several blocks at once, and empty calls.
                std::size_t const limit = random() % 4 == 0 ? 300 : 70;
                // A piece may be 0 bytes or up to 299, more than four blocks; the minimum keeps it
                // inside the message.
                std::size_t const piece = std::min<std::size_t>(random() % limit, size - at);
                psx_sha256_update(&ctx, message.data() + at, piece);
                at += piece;
            }
            unsigned char digest[PSX_SHA256_DIGEST_SIZE];
            psx_sha256_final(&ctx, digest);
            ASSERT_EQ(hex(digest), expected) << size << " bytes, round " << round;
        }
    }
}

TEST(Sha256, AbcOneByteAtATimeAndEmptyUpdates) {
    psx_sha256_ctx ctx;
    psx_sha256_init(&ctx);
    // A null pointer must be accepted when the length is 0.
    psx_sha256_update(&ctx, nullptr, 0);
    // c is a new copy on each pass, so update must take the byte before it returns.
    for (char c : std::string("abc")) psx_sha256_update(&ctx, &c, 1);
    unsigned char digest[PSX_SHA256_DIGEST_SIZE];
    psx_sha256_final(&ctx, digest);
    EXPECT_EQ(hex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Counts message bytes without the padding, and still stands after final.
    EXPECT_EQ(ctx.length, 3u);
}

// Both the buffered bytes and the length of the first message must be gone after the second init,
// or the digest of "abc" would differ.
TEST(Sha256, InitResetsAUsedContext) {
    psx_sha256_ctx ctx;
    psx_sha256_init(&ctx);
    psx_sha256_update(&ctx, "something else", 14);
    unsigned char digest[PSX_SHA256_DIGEST_SIZE];
    psx_sha256_final(&ctx, digest);
    psx_sha256_init(&ctx);
    psx_sha256_update(&ctx, "abc", 3);
    psx_sha256_final(&ctx, digest);
    EXPECT_EQ(hex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
