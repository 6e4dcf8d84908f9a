#include "update/package_stream.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const int chunk_count = 4;
// How long read bytes may wait in a chunk that is not yet full: the
// progress shown is what was written.
const double gather_seconds = 0.1;

struct Chunk {
    std::vector<char> data;
    size_t size = 0;
};

// Chunks move from `empty` to `full` (reader) and back (writer).
struct Pipe {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Chunk*> empty, full;
    bool reading_done = false;
    bool write_failed = false;
    bool write_skipped = false;  // a chunk was dropped after Cancel
};

void write_chunks(Pipe& pipe, const WriteChunk& write, std::atomic<int64_t>& bytes,
                  const std::atomic<int32_t>& cancel) {
    for (;;) {
        Chunk* chunk;
        bool failed;
        {
            std::unique_lock<std::mutex> lock(pipe.mutex);
            pipe.changed.wait(lock, [&] { return !pipe.full.empty() || pipe.reading_done; });
            if (pipe.full.empty())
                return;
            chunk = pipe.full.front();
            pipe.full.pop_front();
            failed = pipe.write_failed;
        }
        bool skipped = !failed && cancel.load() != 0;
        bool written = !failed && !skipped && write(chunk->data.data(), chunk->size);
        if (written)
            bytes.fetch_add((int64_t)chunk->size);
        std::lock_guard<std::mutex> lock(pipe.mutex);
        pipe.write_failed = pipe.write_failed || (!written && !skipped);
        pipe.write_skipped = pipe.write_skipped || skipped;
        pipe.empty.push_back(chunk);
        pipe.changed.notify_all();
    }
}

}  // namespace

bool content_length_acceptable(int64_t content_length, int64_t stated_size) {
    if (content_length <= 0)
        return true;  // none: the body's bound is the stated size or 2 GiB, counted as it comes
    return content_length <= (stated_size >= 0 ? stated_size : unstated_size_limit);
}

StreamEnd stream_body(const ReadChunk& read, const WriteChunk& write, int64_t expected_total,
                      std::atomic<int64_t>& bytes, const std::atomic<int32_t>& cancel, size_t chunk_size,
                      const StreamLimits& limits) {
    auto now = [&] {
        if (limits.clock)
            return limits.clock();
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    const double started = now();
    // What arrived in the last stall_seconds, oldest first: any window of
    // that length with too little in it is a stall.
    std::deque<std::pair<double, int64_t>> arrivals;
    int64_t window_bytes = 0;
    auto stalled_before = [&](double at) {
        while (!arrivals.empty() && arrivals.front().first <= at - limits.stall_seconds) {
            window_bytes -= arrivals.front().second;
            arrivals.pop_front();
        }
        return at - started > limits.stall_seconds && window_bytes < limits.stall_bytes;
    };
    bytes.store(0);
    Chunk chunks[chunk_count];
    Pipe pipe;
    for (Chunk& chunk : chunks) {
        chunk.data.resize(chunk_size);
        pipe.empty.push_back(&chunk);
    }
    std::thread writer(write_chunks, std::ref(pipe), std::cref(write), std::ref(bytes), std::cref(cancel));

    StreamEnd end = StreamEnd::complete;
    int64_t read_total = 0;
    int64_t body_bound = limits.max_bytes >= 0 ? limits.max_bytes : INT64_MAX - 1;
    if (expected_total != 0)
        body_bound = std::min(body_bound, expected_total);
    // Reads gather in a chunk until it is nearly full or its first bytes have
    // waited long enough: one hand-over per TLS record would cost the reads
    // more than the hash and the write together. False: the body has ended
    // (`end` says how), with what was read before kept in the chunk.
    auto fill = [&](Chunk& chunk) {
        chunk.size = 0;
        double first_arrival = 0;
        for (;;) {
            if (cancel.load() != 0) {
                end = StreamEnd::cancelled;
                return false;
            }
            // Never more than one byte past what the body may hold: that byte
            // shows it is too long, and nothing after it is read or written
            // (a read of a whole ring's worth would otherwise land on disk).
            size_t capacity = (size_t)std::min<int64_t>((int64_t)(chunk_size - chunk.size), body_bound + 1 - read_total);
            size_t got = 0;
            bool ok = read(chunk.data.data() + chunk.size, capacity, &got);
            double at = now();
            if (!ok || got == 0) {
                // A read that gave up after a long silence: the silence was the stall.
                end = ok ? StreamEnd::complete : stalled_before(at) ? StreamEnd::stalled : StreamEnd::read_failed;
                return false;
            }
            // The window just before this read: too little in it, whatever this one brings.
            if (stalled_before(at)) {
                end = StreamEnd::stalled;
                return false;
            }
            if (chunk.size == 0)
                first_arrival = at;
            chunk.size += got;
            read_total += (int64_t)got;
            // A body longer than announced is as wrong as a short one; stop early.
            if (expected_total != 0 && read_total > expected_total) {
                end = StreamEnd::short_body;
                return false;
            }
            if (limits.max_bytes >= 0 && read_total > limits.max_bytes) {
                end = StreamEnd::too_long;
                return false;
            }
            arrivals.push_back({at, (int64_t)got});
            window_bytes += (int64_t)got;
            if (chunk_size - chunk.size < chunk_size / 4 || at - first_arrival >= gather_seconds)
                return true;
        }
    };
    for (bool more = true; more;) {
        Chunk* chunk;
        {
            std::unique_lock<std::mutex> lock(pipe.mutex);
            pipe.changed.wait(lock, [&] { return !pipe.empty.empty() || pipe.write_failed; });
            if (pipe.write_failed)
                break;
            chunk = pipe.empty.front();
            pipe.empty.pop_front();
        }
        more = fill(*chunk);
        std::lock_guard<std::mutex> lock(pipe.mutex);
        (chunk->size > 0 ? pipe.full : pipe.empty).push_back(chunk);
        pipe.changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(pipe.mutex);
        pipe.reading_done = true;
        pipe.changed.notify_all();
    }
    writer.join();

    if (pipe.write_failed)
        return StreamEnd::write_failed;
    if (pipe.write_skipped)
        return StreamEnd::cancelled;
    if (end == StreamEnd::complete && expected_total != 0 && bytes.load() != expected_total)
        return StreamEnd::short_body;
    return end;
}
