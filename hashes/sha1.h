// SHA-1, as the dump databases and Dolphin's Verify give a disc image's
// digest. Two block functions: the processor's SHA instructions where it has
// them (every x86-64 processor since about 2017), and a portable one. Both
// are tested against known vectors and against each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Sha1 {
    uint32_t state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    uint64_t length = 0;  // bytes fed so far
    unsigned char pending[64];
    size_t pending_size = 0;
    bool use_portable = false;  // tests: the portable blocks even where SHA instructions exist
};

void sha1_update(Sha1& hash, const void* bytes, size_t count);
// The digest in lower-case hex (40 characters); the record is spent.
std::string sha1_hex(Sha1& hash);
// One call for a whole buffer.
std::string sha1_of(const std::string& bytes, bool portable = false);

// Whether this processor has the SHA instructions (and the SSE4.1 they need).
bool sha1_instructions_present();
// The block functions, for tests and the benchmark: `blocks` of 64 bytes each.
void sha1_blocks_portable(uint32_t state[5], const unsigned char* data, size_t blocks);
void sha1_blocks_instructions(uint32_t state[5], const unsigned char* data, size_t blocks);
