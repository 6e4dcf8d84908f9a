// The download loop over a package source: its length rules, cancel,
// failures, the stated size and slow bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "update/package_stream.h"

TEST(StreamBody, LengthRulesCancelAndFailures) {
    struct Case {
        const char* name;
        std::vector<size_t> chunks;  // what each read returns (at most the room left in the chunk); then 0
        int64_t total;
        int fail_read_at;   // -1: never
        int fail_write_at;  // -1: never
        int cancel_after;   // cancel set by the writer of this chunk, -1: never
        StreamEnd end;
        int64_t bytes;
        size_t written;
    };
    // Chunks of 4,096 bytes: a chunk goes on once less than 1,024 bytes are left in it.
    const Case cases[] = {
        {"no length: any length, in one chunk", {700, 300}, 0, -1, -1, -1, StreamEnd::complete, 1000, 1},
        {"reads gather until the chunk is nearly full", {1000, 1000, 1000, 1000, 96}, 0, -1, -1, -1,
         StreamEnd::complete, 4096, 2},
        {"exact length", {4096, 904}, 5000, -1, -1, -1, StreamEnd::complete, 5000, 2},
        {"900 of 1000", {600, 300}, 1000, -1, -1, -1, StreamEnd::short_body, 900, 1},
        {"longer than announced: one byte past it is read, no more", {600, 600}, 1000, -1, -1, -1,
         StreamEnd::short_body, 1001, 1},
        {"read fails", {4096, 500}, 0, 1, -1, -1, StreamEnd::read_failed, 4096, 1},
        {"write fails", {4096, 4096}, 0, -1, 1, -1, StreamEnd::write_failed, 4096, 2},
        {"cancel: the chunk is written, then stop", {4096, 4096, 4096}, 0, -1, -1, 1, StreamEnd::cancelled, 8192,
         2},
        {"empty body", {}, 0, -1, -1, -1, StreamEnd::complete, 0, 0},
    };
    for (const Case& c : cases) {
        std::atomic<int64_t> bytes{77};
        std::atomic<int32_t> cancel{0};
        size_t reads = 0, writes = 0;
        StreamEnd end = stream_body(
            [&](char*, size_t capacity, size_t* got) {
                if ((int)reads == c.fail_read_at)
                    return false;
                *got = reads < c.chunks.size() ? std::min(capacity, c.chunks[reads]) : 0;
                ++reads;
                return true;
            },
            [&](const char*, size_t) {
                if ((int)writes == c.cancel_after)
                    cancel.store(1);
                return (int)writes++ != c.fail_write_at;
            },
            c.total, bytes, cancel, 4096);
        EXPECT_EQ(end, c.end) << c.name;
        EXPECT_EQ(bytes.load(), c.bytes) << c.name;
        EXPECT_EQ(writes, c.written) << c.name;
    }
}

// Past the asset's stated size (or 2 GiB when none is stated), and a trickle
// (fewer than 1 KiB in any 30 s, a sliding window), end the body as failures;
// a slow but live body finishes. Each read takes `seconds` on a made-up
// clock; a chunk of `fails` is a read that gives up.
TEST(StreamBody, StatedSizeAndTrickles) {
    struct Case {
        const char* name;
        std::vector<size_t> chunks;
        double seconds_per_read;
        int64_t stated;  // the asset's size, -1 unknown
        StreamEnd end;
    };
    const size_t fails = (size_t)-1;
    std::vector<size_t> two_gib(2048, 1 << 20);
    std::vector<size_t> past_two_gib = two_gib;
    past_two_gib.push_back(1);
    const Case cases[] = {
        {"no length, within the stated size", {700, 300}, 0.1, 1000, StreamEnd::complete},
        {"no length, past the stated size", {700, 300, 1}, 0.1, 1000, StreamEnd::too_long},
        {"no length and no stated size", std::vector<size_t>(40, 4096), 0.1, unstated_size_limit,
         StreamEnd::complete},
        {"no length and no stated size: 2 GiB whole", two_gib, 0.001, unstated_size_limit, StreamEnd::complete},
        {"no length and no stated size: a byte past 2 GiB", past_two_gib, 0.001, unstated_size_limit,
         StreamEnd::too_long},
        {"a byte every 20 s", std::vector<size_t>(10, 1), 20, -1, StreamEnd::stalled},
        {"500 bytes every 29 s", std::vector<size_t>(10, 500), 29, -1, StreamEnd::stalled},
        {"1,023 bytes every 29.9 s", std::vector<size_t>(10, 1023), 29.9, -1, StreamEnd::stalled},
        {"slow but live: 2 KiB every 10 s", std::vector<size_t>(10, 2048), 10, -1, StreamEnd::complete},
        {"one slow read then plenty", {1, 100000}, 15, -1, StreamEnd::complete},
        {"31 s of nothing, then plenty", {100000, 100000}, 31, -1, StreamEnd::stalled},
        {"a read giving up after a silence", {2048, fails}, 31, -1, StreamEnd::stalled},
        {"a read failing at once", {2048, fails}, 1, -1, StreamEnd::read_failed},
    };
    for (const Case& c : cases) {
        std::atomic<int64_t> bytes{0};
        std::atomic<int32_t> cancel{0};
        double clock = 0;
        size_t reads = 0;
        StreamLimits limits;
        limits.max_bytes = c.stated;
        limits.clock = [&] { return clock; };
        StreamEnd end = stream_body(
            [&](char*, size_t capacity, size_t* got) {
                clock += c.seconds_per_read;
                if (reads < c.chunks.size() && c.chunks[reads] == fails)
                    return false;
                *got = reads < c.chunks.size() ? std::min(capacity, c.chunks[reads]) : 0;
                ++reads;
                return true;
            },
            [&](const char*, size_t) { return true; }, 0, bytes, cancel, 1 << 20, limits);
        EXPECT_EQ(end, c.end) << c.name;
    }
}

// A host that would send far more than allowed, into every byte of room it
// is given: no read asks for more than one byte past the bound (the stated
// size, or a shorter Content-Length), so at most that byte is ever written.
TEST(StreamBody, NothingPastTheBoundIsAskedForOrWritten) {
    struct Case {
        const char* name;
        int64_t content_length;  // 0: none
        int64_t stated;
        StreamEnd end;
        int64_t bound;
    };
    const Case cases[] = {
        {"no length, a stated size", 0, 300000, StreamEnd::too_long, 300000},
        {"a Content-Length below the stated size", 200000, 300000, StreamEnd::short_body, 200000},
        {"a Content-Length and no stated size", 200000, unstated_size_limit, StreamEnd::short_body, 200000},
    };
    for (const Case& c : cases) {
        std::atomic<int64_t> bytes{0};
        std::atomic<int32_t> cancel{0};
        int64_t read_total = 0, largest_over = INT64_MIN;
        StreamLimits limits;
        limits.max_bytes = c.stated;
        StreamEnd end = stream_body(
            [&](char*, size_t capacity, size_t* got) {
                largest_over = std::max(largest_over, read_total + (int64_t)capacity - c.bound);
                *got = capacity;  // as much as it is let
                read_total += (int64_t)capacity;
                return true;
            },
            [&](const char*, size_t) { return true; }, c.content_length, bytes, cancel, 65536, limits);
        EXPECT_EQ(end, c.end) << c.name;
        EXPECT_EQ(largest_over, 1) << c.name;
        EXPECT_LE(bytes.load(), c.bound + 1) << c.name;
    }
}

// A slow body still moves the progress on: read bytes wait at most a tenth
// of a second in a chunk that is far from full.
TEST(StreamBody, ASlowBodyIsHandedOnWithinATenthOfASecond) {
    std::atomic<int64_t> bytes{0};
    std::atomic<int32_t> cancel{0};
    double clock = 0;
    int reads = 0;
    std::vector<size_t> writes;
    StreamLimits limits;
    limits.clock = [&] { return clock; };
    StreamEnd end = stream_body(
        [&](char*, size_t capacity, size_t* got) {
            clock += 0.04;
            *got = reads++ < 10 ? std::min<size_t>(capacity, 100) : 0;
            return true;
        },
        [&](const char*, size_t count) {
            writes.push_back(count);
            return true;
        },
        1000, bytes, cancel, 1 << 20, limits);
    EXPECT_EQ(end, StreamEnd::complete);
    EXPECT_EQ(bytes.load(), 1000);
    // Reads 0.04 s apart: a chunk goes on with the first read 0.1 s or more after its first bytes.
    EXPECT_EQ(writes, std::vector<size_t>({400, 400, 200}));
}

TEST(StreamBody, AContentLengthPastTheStatedSizeIsNeverRead) {
    EXPECT_TRUE(content_length_acceptable(0, 1000)) << "no Content-Length";
    EXPECT_TRUE(content_length_acceptable(1000, 1000));
    EXPECT_FALSE(content_length_acceptable(1001, 1000));
    EXPECT_TRUE(content_length_acceptable(unstated_size_limit, -1));
    EXPECT_FALSE(content_length_acceptable(unstated_size_limit + 1, -1)) << "no stated size: 2 GiB";
}
