// The read-ahead hands every byte of the range in order, whatever the pieces'
// sizes, and ends as the reads and its user say.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/platform.h"
#include "base/read_ahead.h"
#include "tests/helpers/test_files.h"
#include "tests/helpers/test_folder.h"

namespace {

std::string counting_bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char)(i * 131 + i / 7);
    return bytes;
}

TEST(ReadAhead, HandsTheRangeInOrderAndEndsAsTheReadsAndItsUserSay) {
    auto folder = fresh_test_folder("zb read ahead [é] 日");
    const std::string file = counting_bytes(10 * 1024 + 123);
    write_test_file(folder / "image.iso", file);
    struct Case {
        const char* what;
        const char* file;
        uint64_t offset, count;
        size_t piece;
        int stop_after;  // pieces; -1: never
        ReadAheadEnd end;
        std::string bytes;  // what the user was given
    };
    const Case cases[] = {
        {"the whole file in pieces that do not divide it", "image.iso", 0, file.size(), 1000, -1, ReadAheadEnd::whole, file},
        {"a range inside, one piece", "image.iso", 77, 500, 4096, -1, ReadAheadEnd::whole, file.substr(77, 500)},
        {"a range inside, many pieces", "image.iso", 5, 9000, 7, -1, ReadAheadEnd::whole, file.substr(5, 9000)},
        {"nothing to read", "image.iso", 40, 0, 1000, -1, ReadAheadEnd::whole, ""},
        {"the user stops after two pieces", "image.iso", 0, file.size(), 1000, 2, ReadAheadEnd::stopped, file.substr(0, 2000)},
        {"a file that is not there", "gone.iso", 0, 10, 4, -1, ReadAheadEnd::read_failed, ""},
        {"past the file's end: the whole pieces, then the failure", "image.iso", 9000, 2000, 512, -1, ReadAheadEnd::read_failed,
         file.substr(9000, 512 * 2)},
    };
    // With the reader thread (every read counted slow) and without it (none).
    for (double slow_read : {0.0, 1e9}) {
        for (const Case& c : cases) {
            std::string given;
            int pieces = 0;
            ReadAheadEnd end = read_ahead(
                wide_path(folder / c.file), c.offset, c.count, c.piece,
                [&](const char* bytes, size_t count) {
                    EXPECT_LE(count, c.piece) << c.what;
                    given.append(bytes, count);
                    return ++pieces != c.stop_after;
                },
                slow_read);
            EXPECT_EQ(end, c.end) << c.what << ", slow read " << slow_read;
            EXPECT_EQ(given, c.bytes) << c.what << ", slow read " << slow_read;
        }
    }
}

// The stream keeps its place between reads and moves only when asked
// elsewhere: reads in any order, and after the end, give the bytes there.
TEST(ReadStream, ReadsAtOffsetsInAnyOrderGiveTheBytesThere) {
    auto folder = fresh_test_folder("zb read stream [é] 日");
    const std::string file = counting_bytes(5000);
    write_test_file(folder / "image.iso", file);
    ReadStream* stream = open_read_stream(wide_path(folder / "image.iso"));
    ASSERT_NE(stream, nullptr);
    struct Read {
        uint64_t offset;
        size_t count, got;
    };
    const Read reads[] = {{0, 100, 100}, {100, 100, 100}, {4000, 10, 10}, {50, 20, 20},
                          {4990, 100, 10}, {4990, 5, 5}, {6000, 10, 0}, {0, 5000, 5000}, {200, 1, 1}};
    for (const Read& r : reads) {
        std::string bytes(r.count, '\0');
        size_t got = 99;
        EXPECT_TRUE(read_stream_at(stream, r.offset, &bytes[0], r.count, &got)) << r.offset;
        ASSERT_EQ(got, r.got) << r.offset;
        EXPECT_EQ(bytes.substr(0, got), file.substr(std::min<size_t>(r.offset, file.size()), got)) << r.offset;
    }
    close_read_stream(stream);
}

}  // namespace
