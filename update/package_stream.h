// The download loop over plain read and write functions: the network is read
// on the calling thread while a second thread hashes and writes the chunks
// already read, so neither waits for the other.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

using ReadChunk = std::function<bool(char* buffer, size_t capacity, size_t* got)>;
using WriteChunk = std::function<bool(const char* bytes, size_t count)>;

enum class StreamEnd { complete, cancelled, read_failed, write_failed, short_body, too_long, stalled };

// The bound of a body when the release states no size and the host sends
// no Content-Length.
const int64_t unstated_size_limit = 2LL << 30;  // 2 GiB

// What a body may not do beyond its announced length: grow past the asset's
// stated size (a body without Content-Length could fill the disk), or bring
// fewer than `stall_bytes` in any `stall_seconds`, a sliding window (a host
// that sends a byte now and then never trips the per-read time-out; neither
// does one that sends 1,023 bytes every 29.9 s). `clock` gives seconds.
struct StreamLimits {
    int64_t max_bytes = unstated_size_limit;  // the stated size, or the 2 GiB bound
    double stall_seconds = 30;
    int64_t stall_bytes = 1024;
    std::function<double()> clock;  // empty: the steady clock
};

// Whether a response's Content-Length (0: none) may be read at all for an
// asset of the stated size (-1: none): never longer than stated, nor past the
// 2 GiB bound. A longer one fails at once, before a byte is read.
bool content_length_acceptable(int64_t content_length, int64_t stated_size);

// Reads until a read of 0 bytes, gathering reads into chunks of up to
// `chunk_size` bytes (a chunk goes to the writer once it is three-quarters
// full or its first bytes have waited a tenth of a second); `bytes` counts
// what was written. Cancel is looked at before each read and each write: the
// chunk being written is finished, nothing after it. With a non-zero total,
// the body must be exactly that long. Memory: four chunks.
StreamEnd stream_body(const ReadChunk& read, const WriteChunk& write, int64_t expected_total,
                      std::atomic<int64_t>& bytes, const std::atomic<int32_t>& cancel, size_t chunk_size,
                      const StreamLimits& limits = StreamLimits());
