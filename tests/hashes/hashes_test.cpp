// SHA-1 (disc images) and SHA-256 (downloaded packages): known vectors for
// both block functions, and the two block functions agreeing on random data
// fed in uneven pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "hashes/sha1.h"
#include "hashes/sha256.h"

namespace {

// Tests each hash at two levels. Known inputs go through the one-shot functions, once with true
// and once with false as the second argument. The template then drives the incremental update and
// finish functions on two objects that differ only in use_portable. That second part compares the
// objects only with each other, so a mistake common to both shows up only in the vectors.
struct Vector {
    std::string input, digest;
};

// Both block functions against each other, on every length that crosses a
// block or padding boundary.
template <typename Hash, typename Update, typename Finish>
void expect_both_blocks_agree(Update update, Finish finish) {
    // The fixed seed gives the same bytes and the same piece sizes on every run, so a failure can
    // be repeated.
    std::mt19937 random(7);
    std::string data(300000, '\0');
    for (char& c : data)
        c = (char)random();
    // Padding adds one byte and an 8-byte length: 55 + 1 + 8 fills a 64-byte block exactly, while
    // 56 spills into a second one.
    for (size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 1000u, 4095u, 300000u}) {
        Hash fast, portable;
        portable.use_portable = true;
        // Length 0 skips the loop, so finish is also tried on an object that was never updated.
        for (size_t at = 0; at < length;) {
            size_t piece = std::min<size_t>(length - at, 1 + random() % 5000);
            update(fast, data.data() + at, piece);
            update(portable, data.data() + at, piece);
            at += piece;
        }
        EXPECT_EQ(finish(fast), finish(portable)) << length;
    }
    if (!sha1_instructions_present())
        GTEST_LOG_(INFO) << "no SHA instructions here: only the portable blocks were compared";
}

}  // namespace

TEST(Sha1, KnownVectorsAndBothImplementationsAgree) {
    const Vector vectors[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& v : vectors) {
        // Labelled by length, because printing the input could mean a million characters.
        EXPECT_EQ(sha1_of(v.input, true), v.digest) << v.input.size();
        EXPECT_EQ(sha1_of(v.input, false), v.digest) << v.input.size();
    }
    expect_both_blocks_agree<Sha1>(sha1_update, sha1_hex);
}

TEST(Sha256, KnownVectorsAndBothImplementationsAgree) {
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(sha256_of(v.input, true), v.digest) << v.input.size();
        EXPECT_EQ(sha256_of(v.input, false), v.digest) << v.input.size();
    }
    expect_both_blocks_agree<Sha256>(sha256_update, sha256_hex);
}
