/* The few helpers of libsodium's sodium/utils.c that its signature check and
 * BLAKE2b call. utils.c itself would bring the guarded allocator, the random
 * number generator and sodium_init's whole table of implementations with it,
 * none of which verifying a signature needs. */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

void sodium_misuse(void) { abort(); }

void sodium_memzero(void* const pnt, const size_t len) {
    volatile unsigned char* volatile p = (volatile unsigned char* volatile)pnt;
    size_t i = 0;
    while (i < len)
        p[i++] = 0U;
}

int sodium_is_zero(const unsigned char* n, const size_t nlen) {
    volatile unsigned char d = 0U;
    size_t i;
    for (i = 0U; i < nlen; i++)
        d |= n[i];
    return 1 & ((d - 1) >> 8);
}

/* Constant time: as long for a match as for a difference anywhere. */
int sodium_memcmp(const void* const b1_, const void* const b2_, size_t len) {
    const volatile unsigned char* volatile b1 = (const volatile unsigned char* volatile)b1_;
    const volatile unsigned char* volatile b2 = (const volatile unsigned char* volatile)b2_;
    size_t i;
    volatile unsigned char d = 0U;
    for (i = 0U; i < len; i++)
        d |= b1[i] ^ b2[i];
    return (1 & ((d - 1) >> 8)) - 1;
}
