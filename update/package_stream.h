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

// What a body may not do beyond its announced length: grow past the asset's
// stated size (a body without Content-Length could fill the disk), or bring
// fewer than `stall_bytes` in any `stall_seconds` (a host that sends a byte
// now and then never trips the per-read time-out). `clock` gives seconds.
struct StreamLimits {
    int64_t max_bytes = -1;  // -1: no stated size
    double stall_seconds = 30;
    int64_t stall_bytes = 1024;
    std::function<double()> clock;  // empty: the steady clock
};

// Reads chunks of up to `chunk_size` bytes until a read of 0 bytes; `bytes`
// counts what was written. Cancel is looked at before each read and each
// write: the chunk being written is finished, nothing after it. With a
// non-zero total, the body must be exactly that long. Memory: four chunks.
StreamEnd stream_body(const ReadChunk& read, const WriteChunk& write, int64_t expected_total,
                      std::atomic<int64_t>& bytes, const std::atomic<int32_t>& cancel, size_t chunk_size,
                      const StreamLimits& limits = StreamLimits());
