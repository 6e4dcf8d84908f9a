/*
 * Computes SHA-1 digests: sha1_update passes bytes in blocks of 64 to a block function that works
 * on state, and sha1_hex adds the padding and writes the words out as text. blocks_for picks the
 * block function anew at each call, which works because both keep state in the same layout between
 * calls.
 */
#include "hashes/sha1.h"

#include "hashes/hash_blocks.h"

namespace {

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

HashBlocks blocks_for(const Sha1& hash) {
    // The processor is asked once, at the first call, and the answer is kept.
    static const bool instructions = sha1_instructions_present();
    return instructions && !hash.use_portable ? sha1_blocks_instructions : sha1_blocks_portable;
}

}  // namespace

void sha1_blocks_portable(uint32_t state[5], const unsigned char* data, size_t blocks) {
    for (; blocks > 0; --blocks, data += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = load_be32(data + 4 * i);
        for (int i = 16; i < 80; ++i)
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20)
                f = (b & c) | (~b & d), k = 0x5A827999u;
            else if (i < 40)
                f = b ^ c ^ d, k = 0x6ED9EBA1u;
            else if (i < 60)
                f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
            else
                f = b ^ c ^ d, k = 0xCA62C1D6u;
            uint32_t t = rotl(a, 5) + f + e + k + w[i];
            // The order matters: each letter takes its neighbour's old value before that one is
            // overwritten, and t is worked out first because it needs the old ones.
            e = d, d = c, c = rotl(b, 30), b = a, a = t;
        }
        state[0] += a, state[1] += b, state[2] += c, state[3] += d, state[4] += e;
    }
}

void sha1_update(Sha1& hash, const void* bytes, size_t count) {
    feed_hash_blocks(hash, bytes, count, blocks_for(hash));
}

std::string sha1_hex(Sha1& hash) {
    return finish_hash_blocks(hash, blocks_for(hash));
}

std::string sha1_of(const std::string& bytes, bool portable) {
    Sha1 hash;
    hash.use_portable = portable;
    sha1_update(hash, bytes.data(), bytes.size());
    return sha1_hex(hash);
}
