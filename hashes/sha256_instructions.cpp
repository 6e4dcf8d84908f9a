// SHA-256 blocks with the x86 SHA extensions (two rounds an instruction).
// Compiled for those instructions function by function, like SHA-1's, so the
// rest of the program still runs on a processor without them. The state is
// kept as the instructions want it: ABEF in one register, CDGH in the other.
#include "hashes/sha256.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Four rounds with the message words `m` (already scheduled).
#define ZB_SHA256_ROUNDS(m, i)                                                                \
    message = _mm_add_epi32(m, _mm_loadu_si128((const __m128i*)(sha256_round_constants + 4 * (i)))); \
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);                                       \
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(message, 0x0E));

// Four rounds, while finishing the schedule of the words after them: `next`
// gets its last part, `previous` its first.
#define ZB_SHA256_SCHEDULED(i, m, previous, next)                   \
    ZB_SHA256_ROUNDS(m, i)                                          \
    next = _mm_add_epi32(next, _mm_alignr_epi8(m, previous, 4));    \
    next = _mm_sha256msg2_epu32(next, m);                           \
    previous = _mm_sha256msg1_epu32(previous, m);

__attribute__((target("sha,sse4.1,ssse3"))) void sha256_blocks_instructions(uint32_t state[8],
                                                                              const unsigned char* data,
                                                                              size_t blocks) {
    const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)state), 0xB1);       // CDAB
    __m128i cdgh = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)(state + 4)), 0x1B);  // EFGH
    __m128i abef = _mm_alignr_epi8(dcba, cdgh, 8);
    cdgh = _mm_blend_epi16(cdgh, dcba, 0xF0);
    __m128i message;
    for (; blocks > 0; --blocks, data += 64) {
        __m128i abef_saved = abef, cdgh_saved = cdgh;
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 0)), byte_order);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 16)), byte_order);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 32)), byte_order);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 48)), byte_order);
        ZB_SHA256_ROUNDS(m0, 0)
        ZB_SHA256_ROUNDS(m1, 1)
        m0 = _mm_sha256msg1_epu32(m0, m1);
        ZB_SHA256_ROUNDS(m2, 2)
        m1 = _mm_sha256msg1_epu32(m1, m2);
        ZB_SHA256_SCHEDULED(3, m3, m2, m0)
        ZB_SHA256_SCHEDULED(4, m0, m3, m1)
        ZB_SHA256_SCHEDULED(5, m1, m0, m2)
        ZB_SHA256_SCHEDULED(6, m2, m1, m3)
        ZB_SHA256_SCHEDULED(7, m3, m2, m0)
        ZB_SHA256_SCHEDULED(8, m0, m3, m1)
        ZB_SHA256_SCHEDULED(9, m1, m0, m2)
        ZB_SHA256_SCHEDULED(10, m2, m1, m3)
        ZB_SHA256_SCHEDULED(11, m3, m2, m0)
        ZB_SHA256_SCHEDULED(12, m0, m3, m1)
        // The last words need no more scheduling after them.
        ZB_SHA256_ROUNDS(m1, 13)
        m2 = _mm_sha256msg2_epu32(_mm_add_epi32(m2, _mm_alignr_epi8(m1, m0, 4)), m1);
        ZB_SHA256_ROUNDS(m2, 14)
        m3 = _mm_sha256msg2_epu32(_mm_add_epi32(m3, _mm_alignr_epi8(m2, m1, 4)), m2);
        ZB_SHA256_ROUNDS(m3, 15)
        abef = _mm_add_epi32(abef, abef_saved);
        cdgh = _mm_add_epi32(cdgh, cdgh_saved);
    }
    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128((__m128i*)state, _mm_blend_epi16(feba, dchg, 0xF0));           // DCBA
    _mm_storeu_si128((__m128i*)(state + 4), _mm_alignr_epi8(dchg, feba, 8));        // HGFE
}

#else

void sha256_blocks_instructions(uint32_t state[8], const unsigned char* data, size_t blocks) {
    sha256_blocks_portable(state, data, blocks);
}

#endif
