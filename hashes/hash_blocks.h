// What SHA-1 and SHA-256 share: bytes gathered into 64-byte blocks, and the
// closing padding with the message's length in bits, big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline uint32_t load_be32(const unsigned char* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

// A hash's block function: `blocks` of 64 bytes each into `state`.
using HashBlocks = void (*)(uint32_t* state, const unsigned char* data, size_t blocks);

// Feeds `count` bytes: whole blocks go to `run_blocks`, the rest waits in
// `pending`. `Hash` has state, length, pending and pending_size.
template <typename Hash>
void feed_hash_blocks(Hash& hash, const void* bytes, size_t count, HashBlocks run_blocks) {
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    hash.length += count;
    if (hash.pending_size > 0) {
        size_t take = 64 - hash.pending_size < count ? 64 - hash.pending_size : count;
        memcpy(hash.pending + hash.pending_size, in, take);
        hash.pending_size += take;
        in += take;
        count -= take;
        if (hash.pending_size < 64)
            return;
        run_blocks(hash.state, hash.pending, 1);
        hash.pending_size = 0;
    }
    size_t blocks = count / 64;
    if (blocks > 0)
        run_blocks(hash.state, in, blocks);
    in += blocks * 64;
    count -= blocks * 64;
    memcpy(hash.pending, in, count);
    hash.pending_size = count;
}

// Pads the message, then writes the state words as big-endian hex.
template <typename Hash>
std::string finish_hash_blocks(Hash& hash, HashBlocks run_blocks) {
    uint64_t bits = hash.length * 8;
    unsigned char tail[72] = {0x80};
    size_t pad = (hash.pending_size < 56 ? 56 : 120) - hash.pending_size;
    for (int i = 0; i < 8; ++i)
        tail[pad + i] = (unsigned char)(bits >> (56 - 8 * i));
    feed_hash_blocks(hash, tail, pad + 8, run_blocks);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint32_t word : hash.state)
        for (int shift = 28; shift >= 0; shift -= 4)
            hex += digits[(word >> shift) & 15];
    return hex;
}
