// SHA-1 blocks with the x86 SHA extensions (four rounds an instruction).
// Compiled for those instructions function by function, so the rest of the
// program still runs on a processor without them: callers ask
// sha1_instructions_present() first.
#include "hashes/sha1.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

bool sha1_instructions_present() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    // Leaf 1 reports SSSE3 in bit 9 of c and SSE4.1 in bit 19. They are tested here because the
    // next query overwrites c.
    bool ssse3_sse41 = (c & (1u << 9)) && (c & (1u << 19));
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    // Bit 29 of b in leaf 7 stands for the SHA extensions.
    return ssse3_sse41 && (b & (1u << 29));
}

// Four rounds: E is the round's E plus the next four message words; the
// rounds' function is 0-3 (rounds 0-19, 20-39, 40-59, 60-79).
#define ZB_SHA1_GROUP(g, e_cur, e_other, m0, m1, m2, m3)        \
    e_cur = _mm_sha1nexte_epu32(e_cur, m0);                      \
    e_other = abcd;                                              \
    m1 = _mm_sha1msg2_epu32(m1, m0);                             \
    abcd = _mm_sha1rnds4_epu32(abcd, e_cur, (g) / 5);            \
    m3 = _mm_sha1msg1_epu32(m3, m0);                             \
    m2 = _mm_xor_si128(m2, m0);

__attribute__((target("sha,sse4.1,ssse3"))) void sha1_blocks_instructions(uint32_t state[5],
                                                                            const unsigned char* data,
                                                                            size_t blocks) {
    // Reverses all 16 bytes, which both turns the big-endian words into native ones and puts the
    // earliest word in the top lane, where the SHA instructions expect it.
    const __m128i byte_order = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    // 0x1B reverses the four words, so state[0] (A) ends up in the top lane.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)state), 0x1B);
    // The zeros below E matter: each block starts by adding e0 to m0 lane by lane, and only the
    // earliest word may change.
    __m128i e0 = _mm_set_epi32((int)state[4], 0, 0, 0);
    __m128i e1;
    for (; blocks > 0; --blocks, data += 64) {
        __m128i abcd_saved = abcd, e0_saved = e0;
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 0)), byte_order);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 16)), byte_order);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 32)), byte_order);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 48)), byte_order);
        // Rounds 0-15: the message words come in as they are.
        e0 = _mm_add_epi32(e0, m0);
        // e1 keeps the state from before these four rounds: its A, rotated by 30, is the E of the
        // next four, which sha1nexte works out and adds to their words. e0 and e1 swap these parts
        // from group to group.
        e1 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
        e1 = _mm_sha1nexte_epu32(e1, m1);
        e0 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
        // Words 16-19 grow in place in m0, as w[i-16] ^ w[i-14] ^ w[i-8] ^ w[i-3] rotated by 1:
        // msg1 joins the first two, the xor with m2 adds the third, and msg2 brings in the last
        // and rotates.
        m0 = _mm_sha1msg1_epu32(m0, m1);
        e0 = _mm_sha1nexte_epu32(e0, m2);
        e1 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
        m1 = _mm_sha1msg1_epu32(m1, m2);
        m0 = _mm_xor_si128(m0, m2);
        e1 = _mm_sha1nexte_epu32(e1, m3);
        e0 = abcd;
        m0 = _mm_sha1msg2_epu32(m0, m3);
        abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
        m2 = _mm_sha1msg1_epu32(m2, m3);
        m1 = _mm_xor_si128(m1, m3);
        // Rounds 16-79: each group finishes the schedule of the words after it.
        ZB_SHA1_GROUP(4, e0, e1, m0, m1, m2, m3)
        ZB_SHA1_GROUP(5, e1, e0, m1, m2, m3, m0)
        ZB_SHA1_GROUP(6, e0, e1, m2, m3, m0, m1)
        ZB_SHA1_GROUP(7, e1, e0, m3, m0, m1, m2)
        ZB_SHA1_GROUP(8, e0, e1, m0, m1, m2, m3)
        ZB_SHA1_GROUP(9, e1, e0, m1, m2, m3, m0)
        ZB_SHA1_GROUP(10, e0, e1, m2, m3, m0, m1)
        ZB_SHA1_GROUP(11, e1, e0, m3, m0, m1, m2)
        ZB_SHA1_GROUP(12, e0, e1, m0, m1, m2, m3)
        ZB_SHA1_GROUP(13, e1, e0, m1, m2, m3, m0)
        ZB_SHA1_GROUP(14, e0, e1, m2, m3, m0, m1)
        ZB_SHA1_GROUP(15, e1, e0, m3, m0, m1, m2)
        ZB_SHA1_GROUP(16, e0, e1, m0, m1, m2, m3)
        ZB_SHA1_GROUP(17, e1, e0, m1, m2, m3, m0)
        ZB_SHA1_GROUP(18, e0, e1, m2, m3, m0, m1)
        e1 = _mm_sha1nexte_epu32(e1, m3);
        e0 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e1, 3);
        // The A from before the last four rounds becomes the final E, and the same instruction
        // adds the block's starting E. The lower lanes come from e0_saved, so they stay zero for
        // the next block.
        e0 = _mm_sha1nexte_epu32(e0, e0_saved);
        abcd = _mm_add_epi32(abcd, abcd_saved);
    }
    _mm_storeu_si128((__m128i*)state, _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = (uint32_t)_mm_extract_epi32(e0, 3);
}

#else

// With this answer blocks_for picks the portable blocks; a direct call of the function below gives
// the same result.
bool sha1_instructions_present() { return false; }
void sha1_blocks_instructions(uint32_t state[5], const unsigned char* data, size_t blocks) {
    sha1_blocks_portable(state, data, blocks);
}

#endif
