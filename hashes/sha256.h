// SHA-256, as a release states a package's digest. Two block functions, like
// SHA-1's: the processor's SHA instructions where it has them, and a portable
// one. The download hashes every byte it reads, so the hash must keep up
// with the network on a small machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Sha256 {
    uint32_t state[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                         0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    uint64_t length = 0;  // bytes fed so far
    unsigned char pending[64];
    size_t pending_size = 0;
    bool use_portable = false;  // tests: the portable blocks even where SHA instructions exist
};

void sha256_update(Sha256& hash, const void* bytes, size_t count);
// The digest in lower-case hex (64 characters); the record is spent.
std::string sha256_hex(Sha256& hash);
// One call for a whole buffer.
std::string sha256_of(const std::string& bytes, bool portable = false);

// The round constants both block functions use.
extern const uint32_t sha256_round_constants[64];
// The block functions, for tests: `blocks` of 64 bytes each. Whether the
// instructions are there is sha1_instructions_present()'s answer: the same
// processor feature carries both hashes.
void sha256_blocks_portable(uint32_t state[8], const unsigned char* data, size_t blocks);
void sha256_blocks_instructions(uint32_t state[8], const unsigned char* data, size_t blocks);
