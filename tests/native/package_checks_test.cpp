// What is checked of a package before it is unpacked: the address, the
// download loop with its length rules and cancel, size and digest, the zip's
// names; and the apply script's exact bytes and command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "update/apply_script.h"
#include "update/package_checks.h"
#include "update/package_stream.h"
#include "zip_fixture.h"

namespace {

// Hands the in-memory zip to is_release_zip through a reader callback, so the checks below need no
// file on disk. The facts pointer is passed on as it is, null in the tests that want only the
// verdict.
bool zip_ok(const std::string& zip, ReleaseZipFacts* facts = nullptr) {
    return is_release_zip(zip.size(), [&](uint64_t offset, size_t count, std::string* bytes) {
        // The offset is compared first, so the subtraction cannot wrap below zero. Adding offset
        // and count instead could overflow for huge values taken from a broken archive. With 100
        // bytes, a read of 20 at offset 90 fails because only 10 are left.
        if (offset > zip.size() || count > zip.size() - offset)
            return false;
        *bytes = zip.substr((size_t)offset, count);
        // True means that exactly count bytes were delivered; a range that is only partly inside
        // the zip is refused above, not shortened.
        return true;
    }, facts);
}

}  // namespace

// 0 has two meanings here: a length that really is 0, and text that is no valid length. A caller
// cannot tell them apart, and the stream tests below use 0 for a body without an announced length.
TEST(ContentLength, OnlyPlainDigitsCount) {
    struct Case {
        const char* text;
        int64_t value;
    };
    // The last two rows sit on either side of the limit: INT64_MAX still parses, and one more
    // gives 0 instead of a wrapped negative number. A sign or a leading blank, which strtoll would
    // accept, also gives 0.
    const Case cases[] = {{"1000", 1000}, {"0", 0},         {"", 0},     {"-5", 0},   {"12abc", 0},
                          {" 12", 0},     {"+7", 0},        {"9223372036854775807", INT64_MAX},
                          {"9223372036854775808", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_content_length(c.text), c.value) << c.text;
}

// The result stays between 0 and 1 whatever goes in: 5242880 of 10485760 is 0.5, 2000 of 1000 is
// held at 1, and a negative count gives 0. A total of 0 or less gives 0 too, so there is no
// division by zero.
TEST(DownloadFraction, ClampedAndZeroWithoutTotal) {
    EXPECT_FLOAT_EQ(download_fraction(5242880, 10485760), 0.5f);
    EXPECT_FLOAT_EQ(download_fraction(123, 0), 0.0f);
    EXPECT_FLOAT_EQ(download_fraction(2000, 1000), 1.0f);
    EXPECT_FLOAT_EQ(download_fraction(-1, 1000), 0.0f);
    EXPECT_FLOAT_EQ(download_fraction(10, -5), 0.0f);
}

// The path that comes out is what a request line needs: it starts with a slash, keeps the query
// and loses the fragment. User info, an empty host and a port outside 1 to 65535 make the whole
// address fail.
TEST(SplitHttpsAddress, HttpsOnly) {
    struct Case {
        const char* address;
        bool ok;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"https://objects.example/a/b.zip?sig=1", true, "objects.example", 443, "/a/b.zip?sig=1"},
        {"HTTPS://localhost:8443/x.zip", true, "localhost", 8443, "/x.zip"},
        {"https://h.test", true, "h.test", 443, "/"},
        {"https://h.test?q", true, "h.test", 443, "/?q"},
        {"https://h.test/p#frag", true, "h.test", 443, "/p"},
        {"http://h.test/x.zip", false, "", 0, ""},
        {"ftp://h.test/x.zip", false, "", 0, ""},
        {"file:///C:/x.zip", false, "", 0, ""},
        {"https://", false, "", 0, ""},
        {"https://user@h.test/x", false, "", 0, ""},
        {"https://h.test:0/x", false, "", 0, ""},
        {"https://h.test:65536/x", false, "", 0, ""},
        {"https://h.test:/x", false, "", 0, ""},
        {"//h.test/x", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        // A new object for each row, so a field the function forgot to set cannot pass with the
        // value of the row before.
        HttpsAddress a;
        EXPECT_EQ(split_https_address(c.address, &a), c.ok) << c.address;
        // The parts are compared only for accepted addresses. The empty host, port 0 and empty
        // path in the refused rows just fill the table and say nothing about what the function
        // leaves behind on failure.
        if (c.ok) {
            EXPECT_EQ(a.host, c.host);
            EXPECT_EQ(a.port, c.port);
            EXPECT_EQ(a.path, c.path);
        }
    }
    EXPECT_TRUE(has_https_scheme("Https://x"));
    EXPECT_FALSE(has_https_scheme("http://x"));
}

// The setting is a bare host with an optional port, without scheme or path, so "a/b" is refused.
// The port variable starts at 0, which proves that the 443 is written by the function when the
// text names no port.
TEST(SplitHostPort, TheApiHostSetting) {
    std::string host;
    uint16_t port = 0;
    EXPECT_TRUE(split_host_port("api.github.com", &host, &port));
    EXPECT_EQ(host, "api.github.com");
    EXPECT_EQ(port, 443);
    EXPECT_TRUE(split_host_port("localhost:8443", &host, &port));
    EXPECT_EQ(port, 8443);
    EXPECT_FALSE(split_host_port("localhost:x", &host, &port));
    EXPECT_FALSE(split_host_port("", &host, &port));
    EXPECT_FALSE(split_host_port("a/b", &host, &port));
}

// Runs stream_body with a scripted reader and writer, so each way of ending can be brought about
// at an exact call. A read that returns true with 0 bytes marks the end of the body.
TEST(StreamBody, LengthRulesCancelAndFailures) {
    struct Case {
        const char* name;
        std::vector<size_t> chunks;  // what each read returns (at most the room left in the chunk); then 0
        int64_t total;
        int fail_read_at;   // -1: never
        int fail_write_at;  // -1: never
        int cancel_after;   // cancel set by the writer of this chunk, -1: never
        StreamEnd end;
        // The expected progress counter. It counts bytes the writer accepted: in the "write fails"
        // row the second chunk was read but refused, and the counter stays at 4096.
        int64_t bytes;
        // The expected number of writer calls, the refused one included, which is why "write
        // fails" has 2 here.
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
    // In the gathering row, three reads leave 3,000 bytes in the chunk and 1,096 free, so a fourth
    // read follows. At 4,000 only 96 are free and the chunk is written; the last 96 bytes go out
    // when the body ends, making two writes. In the row longer than announced, the second read is
    // offered only 401 bytes of room, 1,001 minus 600, so 1,001 are counted.
    for (const Case& c : cases) {
        // Starts at a value other than 0 so the empty body row, which expects 0, fails unless
        // stream_body resets the counter itself.
        std::atomic<int64_t> bytes{77};
        std::atomic<int32_t> cancel{0};
        size_t reads = 0, writes = 0;
        StreamEnd end = stream_body(
            [&](char*, size_t capacity, size_t* got) {
                // The index is cast to int so that -1 in the table compares as a plain number and
                // never matches.
                if ((int)reads == c.fail_read_at)
                    return false;
                *got = reads < c.chunks.size() ? std::min(capacity, c.chunks[reads]) : 0;
                // Moves to the next table entry even when the room cut this one short; the
                // remainder is dropped and not offered again.
                ++reads;
                return true;
            },
            [&](const char*, size_t) {
                // Cancel is raised from inside the writer, while the chunk is being taken, and
                // that write still succeeds. The row therefore expects both chunks in the counter,
                // 8192 bytes, and no third write.
                if ((int)writes == c.cancel_after)
                    cancel.store(1);
                // The increment happens after the comparison, so the failing call is counted as
                // well.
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
    // These rows pass a Content-Length of 0, so only the limits and the clock can end a body
    // early.
    struct Case {
        const char* name;
        std::vector<size_t> chunks;
        double seconds_per_read;
        int64_t stated;  // the asset's size, -1 unknown
        StreamEnd end;
    };
    // The largest size_t serves as a marker no real chunk size in the table uses; the reader tests
    // for it before taking the minimum with the room.
    const size_t fails = (size_t)-1;
    // 2,048 reads of 1 MiB make exactly 2 GiB, the most that is accepted without a stated size.
    // The second list adds a single byte to cross it.
    std::vector<size_t> two_gib(2048, 1 << 20);
    std::vector<size_t> past_two_gib = two_gib;
    past_two_gib.push_back(1);
    // In the row with 1,023 bytes every 29.9 s, a 30 s stretch that begins just after one read
    // holds only the next, one byte short of 1 KiB, so it stalls. Windows laid end to end at fixed
    // times could miss that. The last two rows differ only in the seconds per read: the same
    // failing read counts as stalled at 31 s and as read_failed at 1 s.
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
        // The -1 of an unknown size is handed over unchanged in the rows about time; there the
        // limit is not what ends the body.
        limits.max_bytes = c.stated;
        // Captured by reference, so stream_body sees the time the reader below adds. The test
        // covers minutes of waiting without sleeping.
        limits.clock = [&] { return clock; };
        StreamEnd end = stream_body(
            [&](char*, size_t capacity, size_t* got) {
                // Time passes before the outcome is decided, so a read that fails has also used up
                // its seconds. Otherwise a failure after a long silence would look immediate.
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
    // The bound is the smaller of the two limits, and which one it is decides the ending: going
    // past the stated size gives too_long, going past the Content-Length gives short_body.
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
        // Starts at the lowest value so that the first read always replaces it, even though its
        // result lies far below zero.
        int64_t read_total = 0, largest_over = INT64_MIN;
        StreamLimits limits;
        limits.max_bytes = c.stated;
        StreamEnd end = stream_body(
            [&](char*, size_t capacity, size_t* got) {
                // Measures where this read would end if it filled all its room, relative to the
                // bound. With a bound of 200,000 and chunks of 65,536, three reads bring 196,608
                // bytes; the fourth may ask for 3,393 and ends at 200,001, which is 1 over.
                largest_over = std::max(largest_over, read_total + (int64_t)capacity - c.bound);
                *got = capacity;  // as much as it is let
                // The reader never reports an end, so the loop stops only if stream_body enforces
                // the bound.
                read_total += (int64_t)capacity;
                return true;
            },
            [&](const char*, size_t) { return true; }, c.content_length, bytes, cancel, 65536, limits);
        EXPECT_EQ(end, c.end) << c.name;
        // Exactly 1, not at most 1: without the one extra byte of room, a body of just the right
        // length could not be told from a longer one.
        EXPECT_EQ(largest_over, 1) << c.name;
        EXPECT_LE(bytes.load(), c.bound + 1) << c.name;
    }
}

// A slow body still moves the progress on: read bytes wait at most a tenth
// of a second in a chunk that is far from full.
TEST(StreamBody, ASlowBodyIsHandedOnWithinATenthOfASecond) {
    // The chunk is 1 MiB and the whole body 1,000 bytes, so a nearly full chunk never causes a
    // write here. Only the passing of time or the end of the body can.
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
            // The sizes are kept, not just the number of writes, because they show after which
            // read each chunk was handed on.
            writes.push_back(count);
            return true;
        },
        1000, bytes, cancel, 1 << 20, limits);
    EXPECT_EQ(end, StreamEnd::complete);
    EXPECT_EQ(bytes.load(), 1000);
    // Reads 0.04 s apart: a chunk goes on with the first read 0.1 s or more after its first bytes.
    EXPECT_EQ(writes, std::vector<size_t>({400, 400, 200}));
}

// Checks the decision that can be made from the header alone. A length equal to the stated size
// passes and one byte more does not; a size of -1 puts unstated_size_limit in its place.
TEST(StreamBody, AContentLengthPastTheStatedSizeIsNeverRead) {
    EXPECT_TRUE(content_length_acceptable(0, 1000)) << "no Content-Length";
    EXPECT_TRUE(content_length_acceptable(1000, 1000));
    EXPECT_FALSE(content_length_acceptable(1001, 1000));
    EXPECT_TRUE(content_length_acceptable(unstated_size_limit, -1));
    EXPECT_FALSE(content_length_acceptable(unstated_size_limit + 1, -1)) << "no stated size: 2 GiB";
}

// The arguments are the bytes received, the Content-Length (0 for none), the stated size (-1 for
// none), the promised digest and the computed one. Each promise that was made has to hold, and one
// that was not made is skipped.
TEST(PackageMatches, LengthSizeAndDigest) {
    std::string digest(64, 'a');
    EXPECT_TRUE(package_matches(10, 0, -1, "", ""));          // nothing promised
    EXPECT_TRUE(package_matches(10, 10, 10, digest, digest));
    EXPECT_TRUE(package_matches(10, 0, 10, "", "ffff"));      // no digest: size alone
    // Hex digits compare without regard to letter case, so a digest published in capitals still
    // matches.
    EXPECT_TRUE(package_matches(10, 10, -1, digest, std::string(64, 'A')));
    EXPECT_FALSE(package_matches(10, 11, -1, "", ""));
    EXPECT_FALSE(package_matches(10, 0, 9, "", ""));
    EXPECT_FALSE(package_matches(10, 0, -1, digest, std::string(64, 'b')));
    EXPECT_FALSE(package_matches(10, 0, -1, digest, ""));     // no hash computed: no match
}

// Accepted archives have one top-level folder with setup/setup.ps1 in it. Loose files such as
// README.txt may lie beside that folder, but a setup.ps1 at the top level does not count.
TEST(ReleaseZip, NamesAndTheFirstFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        bool ok;
    };
    // Most refused rows include a valid setup script, so the refusal must come from the other
    // name. The accepted rows keep the rules from growing too broad: two dots inside a name are
    // fine, a part that is just ".." is not, and only COM1 to COM9 and LPT1 to LPT9 are device
    // names.
    const Case cases[] = {
        {"release", {"Port-v2/", "Port-v2/setup/setup.ps1", "Port-v2/ZarvelBrimletLauncher.exe", "README.txt"}, true},
        {"backslash names", {"Port\\setup\\setup.ps1"}, true},
        {"case does not matter", {"port/Setup/SETUP.ps1"}, true},
        {"no setup script", {"Port/launcher.exe"}, false},
        {"the first folder lacks it", {"B/setup/setup.ps1", "a/readme.txt"}, false},
        {"two top-level folders", {"b/x.txt", "A/setup/setup.ps1"}, false},
        {"only files", {"setup.ps1"}, false},
        {"zip-slip", {"Port/setup/setup.ps1", "Port/../../evil.exe"}, false},
        {"dot-dot alone", {"Port/setup/setup.ps1", ".."}, false},
        {"absolute", {"Port/setup/setup.ps1", "/etc/x"}, false},
        {"absolute backslash", {"Port/setup/setup.ps1", "\\Windows\\x"}, false},
        {"drive colon", {"Port/setup/setup.ps1", "C:/Windows/x"}, false},
        {"stream colon", {"Port/setup/setup.ps1", "Port/a.txt:hidden"}, false},
        {"non-ASCII names (flagged UTF-8)", {"Port \xC3\xA9t\xC3\xA9/setup/setup.ps1"}, true},
        {"empty", {}, false},
        {"folder entries", {"Port/", "Port/setup/", "Port/setup/setup.ps1"}, true},
        {"dots inside names", {"Port/setup/setup.ps1", "Port/a.b..c", "Port/.hidden", "Port/console.txt"}, true},
        {"COM0 and LPT10 are names", {"Port/setup/setup.ps1", "Port/COM0", "Port/LPT10.txt"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zip_ok(make_zip(c.entries)), c.ok) << c.name;
}

// Windows drops trailing dots and blanks from a name, so "x." would land on "x" and ".. " could
// turn into a step up. Device names count with an extension too, so "con.txt" is refused like
// "CON".
TEST(ReleaseZip, NamesThatWindowsRewrites) {
    const char* refused[] = {
        "Port/../../../evil.txt", "Port/.. /evil.txt", "Port/. ./x", "Port/./x", "./Port/x", "Port/.../x",
        "Port//x", "Port/a./x", "Port/a /x", "Port/x.", "Port/x ", " ../x",
        "Port/CON", "Port/con.txt", "Port/Nul", "Port/aux.tar.gz", "Port/PRN .txt", "Port/COM1", "Port/lpt9.log",
        "Port/a\x01b", "Port/tab\there", "Port/a\x7f", "Port/a<b", "Port/a>b", "Port/a\"b", "Port/a|b", "Port/a?b",
        "Port/a*b", "Port/a:b", "/Port/x", "\\\\server\\share\\x",
    };
    for (const char* name : refused)
        EXPECT_FALSE(zip_ok(make_zip({"Port/setup/setup.ps1", name}))) << name;
}

namespace {
// Overwrites two bytes in place, low byte first as zip fields are stored. The value must fit in 16
// bits and both positions must already exist in the string.
void put16(std::string* zip, size_t at, uint32_t value) {
    (*zip)[at] = (char)(value & 255);
    (*zip)[at + 1] = (char)(value >> 8);
}
// Low half first: 0x12345678 becomes the bytes 78 56 34 12.
void put32(std::string* zip, size_t at, uint32_t value) {
    put16(zip, at, value & 0xFFFF);
    put16(zip, at + 2, value >> 16);
}
}  // namespace

// Readers differ in how they find the end record and how much of it they believe. An archive that
// could be listed in two ways might pass the check with one set of names and be unpacked with
// another, so such archives are refused.
TEST(ReleaseZip, OnlyArchivesEveryReaderReadsAlike) {
    const std::string good = make_zip({"Port/setup/setup.ps1", "Port/readme.txt"});
    const size_t end = good.size() - 22;  // the end record of a zip without comment
    // Carries a name that climbs out of the folder. Placed in the comment of the good archive, its
    // end record is the first one a reader meets when searching back from the end of the file.
    const std::string evil = make_zip({"Port/setup/setup.ps1", "Port/../../../evil.txt"});
    // Sets the length field at offset 20 to the real comment size, so the comment itself is well
    // formed and refusals come from what it contains.
    auto with_comment = [&](const std::string& comment) {
        std::string zip = good;
        put16(&zip, end + 20, (uint32_t)comment.size());
        return zip + comment;
    };
    // Works on a copy, so every row differs from the good archive in one place only.
    auto patched16 = [&](size_t at, uint32_t value) {
        std::string zip = good;
        put16(&zip, at, value);
        return zip;
    };
    auto patched32 = [&](size_t at, uint32_t value) {
        std::string zip = good;
        put32(&zip, at, value);
        return zip;
    };
    // The first directory entry: its sizes and local offset.
    const size_t entry = good.find("PK\x01\x02");
    // Offsets from the end record: 4 this disk, 6 directory disk, 8 entries here, 10 entries in
    // total, 12 directory size, 16 directory offset. From a directory entry: 20 compressed size,
    // 34 starting disk, 42 local header offset. All ones in a size or offset field points to a
    // Zip64 record.
    const struct {
        const char* name;
        std::string zip;
        bool ok;
    } cases[] = {
        {"plain", good, true},
        {"a comment", with_comment("made by hand"), true},
        {"zeros after the end record (bsdtar to a pipe)", good + std::string(10240 - good.size() % 10240, '\0'), true},
        {"zeros after a comment", with_comment("c") + std::string(100, '\0'), true},
        {"other bytes after the end record", good + "junk", false},
        {"a second end record in the comment", with_comment(evil.substr(evil.size() - 22)), false},
        {"a whole archive as the comment", with_comment(evil), false},
        {"a comment longer than the file", with_comment("abc").substr(0, good.size() + 2), false},
        {"this disk not 0", patched16(end + 4, 1), false},
        {"directory disk 0xFFFF (Zip64)", patched16(end + 6, 0xFFFF), false},
        {"entries here differ from the total", patched16(end + 8, 1), false},
        {"directory offset 0xFFFFFFFF", patched32(end + 16, 0xFFFFFFFF), false},
        {"directory size 0xFFFFFFFF", patched32(end + 12, 0xFFFFFFFF), false},
        {"directory larger than its entries", [&] {
             // Bytes after the last entry that the stated size takes in: room for a second listing.
             std::string zip = good.substr(0, end) + "PK\x01\x02" + good.substr(end);
             // The four inserted bytes push the end record from end to end + 4, and its size field
             // lies 12 further. The size written covers the entries plus those four bytes, so
             // directory and end record still meet without a gap.
             put32(&zip, end + 4 + 12, (uint32_t)(end - entry + 4));
             return zip;
         }(), false},
        {"fewer entries than the directory holds", [&] {
             // Both counts are set to 1, so they agree with each other. Only walking the
             // directory, which holds two entries, reveals the mismatch.
             std::string zip = patched16(end + 8, 1);
             put16(&zip, end + 10, 1);
             return zip;
         }(), false},
        {"an entry with a Zip64 size", patched32(entry + 20, 0xFFFFFFFF), false},
        {"an entry with a Zip64 offset", patched32(entry + 42, 0xFFFFFFFF), false},
        {"an entry on another disk", patched16(entry + 34, 1), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip_ok(c.zip), c.ok) << c.name;
}

// 0xFFFF entries in the end record says "look in the Zip64 record": refused
// even when the directory really holds that many; one entry fewer passes.
TEST(ReleaseZip, SixtyFiveThousandFiveHundredThirtyFiveEntriesMeanZip64) {
    for (size_t count : {size_t(0xFFFE), size_t(0xFFFF)}) {
        std::vector<ZipSpec> specs = {{"Port/setup/setup.ps1"}};
        // Starts at 1 because the setup script is already in the list; the archive ends up with
        // exactly count entries.
        for (size_t i = 1; i < count; ++i)
            specs.push_back({"Port/f" + std::to_string(i)});
        EXPECT_EQ(zip_ok(make_zip_of(specs)), count == 0xFFFE) << count << " entries";
    }
}

namespace {

// Goes into every archive built with with_entry, so a refusal cannot be due to a missing setup
// script.
const ZipSpec setup_script = {"Port/setup/setup.ps1"};

// A release zip with one more entry.
std::string with_entry(const ZipSpec& spec) { return make_zip_of({setup_script, spec}); }

// Sets the flags outright, for rows where the flag must contradict the bytes of the name: 0 for
// non-ASCII without the UTF-8 mark, 0x800 for that mark on bytes that are not valid UTF-8.
ZipSpec flagged(std::string name, int flags) {
    ZipSpec spec{std::move(name)};
    spec.flags = flags;
    return spec;
}

}  // namespace

// Names that PowerShell's archive module (which trims .NET's white space from
// every part), Windows or the code page would turn into something else.
TEST(ReleaseZip, NamesThatTrimOrDecodeIntoOthers) {
    // Once the white space is trimmed, ".." followed by a no-break space is a plain "..", so
    // comparing the raw part with ".." is not enough. C0 AF is a two-byte spelling of the slash
    // that lenient decoders accept. Some literals are split in two because a following "b" would
    // be read as part of the hex escape.
    const struct {
        const char* name;
        ZipSpec entry;
        bool ok;
    } cases[] = {
        {"a plain non-ASCII name", {"Port/\xC3\xA9t\xC3\xA9 \xE6\x97\xA5.txt"}, true},
        {"\"..\" and a no-break space", {"Port/..\xC2\xA0/..\xC2\xA0/evil.txt"}, false},
        {"\"..\" and an ideographic space", {"Port/..\xE3\x80\x80/evil.txt"}, false},
        {"\"..\" and a next-line character", {"Port/..\xC2\x85/evil.txt"}, false},
        {"byte 0xA0 without the UTF-8 flag", flagged("Port/..\xA0/evil.txt", 0), false},
        {"a leading blank", {"Port/ ZarvelBrimletLauncher.exe"}, false},
        {"a leading no-break space", {"Port/\xC2\xA0launcher.exe"}, false},
        {"a trailing em space", {"Port/launcher.exe\xE2\x80\x83"}, false},
        {"a C1 control inside", {"Port/a\xC2\x90" "b.txt"}, false},
        {"COM and a superscript one", {"Port/COM\xC2\xB9"}, false},
        {"LPT and a superscript two, with an extension", {"Port/lpt\xC2\xB2.txt"}, false},
        {"CONIN$", {"Port/CONIN$"}, false},
        {"conout$ with an extension", {"Port/conout$.log"}, false},
        {"non-ASCII without the UTF-8 flag", flagged("Port/\xC3\xA9t\xC3\xA9.txt", 0), false},
        {"flagged UTF-8 that is not", flagged("Port/\xC3(.txt", 0x800), false},
        {"an overlong slash", flagged("Port/a\xC0\xAF" "b", 0x800), false},
        {"a surrogate", flagged("Port/\xED\xA0\x80.txt", 0x800), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip_ok(with_entry(c.entry)), c.ok) << c.name;
}

// Two names that are one file on NTFS, or a file where a folder must be.
TEST(ReleaseZip, DuplicatesAreRefused) {
    // Names are compared as NTFS would see them, with backslashes taken as slashes and letter case
    // ignored, also outside ASCII: C3 A9 and C3 89 are the small and capital form of one letter.
    // Extracting such a pair would let one entry replace the other.
    const struct {
        const char* name;
        std::vector<std::string> entries;
        bool ok;
    } cases[] = {
        {"different names", {"Port/setup/setup.ps1", "Port/a.txt", "Port/b.txt"}, true},
        {"the same name twice", {"Port/setup/setup.ps1", "Port/a.txt", "Port/a.txt"}, false},
        {"letter case", {"Port/setup/setup.ps1", "Port/Readme.txt", "Port/README.TXT"}, false},
        {"letter case beyond ASCII", {"Port/setup/setup.ps1", "Port/\xC3\xA9.txt", "Port/\xC3\x89.txt"}, false},
        {"Cyrillic letter case", {"Port/setup/setup.ps1", "Port/\xD0\xB4.txt", "Port/\xD0\x94.txt"}, false},
        {"slash against backslash", {"Port/setup/setup.ps1", "Port/a/b.txt", "Port\\a\\b.txt"}, false},
        {"the setup script twice", {"Port/setup/setup.ps1", "Port\\setup\\SETUP.PS1"}, false},
        {"a file and a folder of one name", {"Port/setup/setup.ps1", "Port/x", "Port/x/"}, false},
        {"a file named as another entry's folder", {"Port/setup/setup.ps1", "Port/x", "Port/x/y.txt"}, false},
        {"a file named as the first folder", {"Port", "Port/setup/setup.ps1"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip_ok(make_zip(c.entries)), c.ok) << c.name;
}

TEST(ReleaseZip, MethodsFlagsExtrasAndAttributes) {
    // Takes a plain function pointer, so the lambdas given to it cannot capture. Rows that need a
    // local value, such as unicode_path, build their entry in a lambda called on the spot.
    auto with = [](void (*change)(ZipSpec*)) {
        ZipSpec spec{"Port/data.bin"};
        change(&spec);
        return with_entry(spec);
    };
    // An extra field that gives the entry a second name, which some readers prefer to the one in
    // the header. Its length of 20 is 1 version byte, 4 of CRC and 15 of name, so the field is
    // well formed and is refused for what it is.
    const std::string unicode_path = zip_u16(0x7075) + zip_u16(20) + std::string(1, '\1') + zip_u32(0) +
                                     "../../evil.txt" + "x";
    // The upper half of the external attributes holds the Unix mode when made_by has 3 in its high
    // byte: 0x81A4 is a regular file (octal 100644), 0xA1FF a symbolic link (120777), 0x21B6 a
    // character device (020666). In the row cut short, the field announces 9 bytes and only 2
    // follow.
    const struct {
        const char* name;
        std::string zip;
        bool ok;
    } cases[] = {
        {"stored", with([](ZipSpec*) {}), true},
        {"deflate", with([](ZipSpec* s) { s->method = 8; }), true},
        {"extended timestamp and Unix owner fields",
         with([](ZipSpec* s) { s->extra = zip_u16(0x5455) + zip_u16(5) + "\1abcd" + zip_u16(0x7875) + zip_u16(0); }),
         true},
        {"a Unix regular file", with([](ZipSpec* s) { s->made_by = 0x31E, s->external = 0x81A40000u; }), true},
        {"encrypted", with([](ZipSpec* s) { s->flags = 1; }), false},
        {"patched data", with([](ZipSpec* s) { s->flags = 1 << 5; }), false},
        {"strong encryption", with([](ZipSpec* s) { s->flags = 1 << 6; }), false},
        {"Deflate64", with([](ZipSpec* s) { s->method = 9; }), false},
        {"an unknown method", with([](ZipSpec* s) { s->method = 99; }), false},
        {"a Unicode Path field", [&] {
             ZipSpec spec{"Port/data.bin"};
             spec.extra = unicode_path;
             return with_entry(spec);
         }(), false},
        {"an unknown extra field", with([](ZipSpec* s) { s->extra = zip_u16(0x9999) + zip_u16(1) + "z"; }), false},
        {"an extra field cut short", with([](ZipSpec* s) { s->extra = zip_u16(0x5455) + zip_u16(9) + "ab"; }), false},
        {"a Unix symbolic link", with([](ZipSpec* s) { s->made_by = 0x31E, s->external = 0xA1FF0000u; }), false},
        {"a Unix device", with([](ZipSpec* s) { s->made_by = 0x31E, s->external = 0x21B60000u; }), false},
        {"a folder with data", [] {
             // The trailing slash makes it a folder, and an unpacker would create the folder and
             // ignore these bytes; such an entry is refused.
             ZipSpec folder{"Port/folder/"};
             folder.data = "hidden";
             return with_entry(folder);
         }(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip_ok(c.zip), c.ok) << c.name;
}

// Every entry's local header says what the directory says, and the data of
// the entries lies one after another before the directory.
TEST(ReleaseZip, LocalHeadersAndDataRanges) {
    const std::vector<ZipSpec> specs = {setup_script, {"Port/readme.txt", "hello"}};
    const ZipParts parts = make_zip_parts(specs);
    const size_t second = parts.offsets[1];
    // Changes only the local header of the second entry, so the directory keeps the true values
    // and the two disagree. Offsets in a local header: 6 flags, 8 method, 14 CRC, 18 compressed
    // size, 22 unpacked size, 30 name.
    auto local_patched = [&](size_t at, const std::string& bytes) {
        ZipParts changed = parts;
        // Replaces as many bytes as it writes, so nothing shifts and the directory's offsets stay
        // right.
        changed.local.replace(second + at, bytes.size(), bytes);
        return changed.whole();
    };
    // The reverse case: the last directory entry points elsewhere. Offset 3 lands inside the first
    // local header, where no signature stands, and offset 0 is the header that the setup script
    // already uses.
    auto central_offset = [&](uint32_t offset) {
        ZipParts changed = parts;
        size_t entry = changed.central.rfind("PK\x01\x02");
        changed.central.replace(entry + 42, 4, zip_u32(offset));
        return changed.whole();
    };
    // One entry whose data holds a whole second entry: readers that follow the
    // directory find it inside the first one's data.
    const ZipParts inner = make_zip_parts({{"Port/inner.txt", "evil"}});
    std::vector<ZipSpec> outer_specs = {setup_script, {"Port/outer.bin", inner.local}};
    ZipParts outer = make_zip_parts(outer_specs);
    ZipParts nested = outer;
    ZipParts inner_listed = make_zip_parts({{"Port/inner.txt", "evil"}});
    std::string inner_entry = inner_listed.central;
    // The data of outer.bin starts after the 30 fixed bytes of its local header and its 14-byte
    // name; that is where the inner local header lies.
    uint32_t inner_offset = outer.offsets[1] + 30 + (uint32_t)std::string("Port/outer.bin").size();
    // With the offset corrected, the inner entry agrees fully with its local header. Only the
    // overlap with outer.bin is left as a reason to refuse.
    inner_entry.replace(42, 4, zip_u32(inner_offset));
    nested.central += inner_entry;
    nested.offsets.push_back(inner_offset);
    // A data descriptor, as a zip written to a pipe has.
    std::vector<ZipSpec> described_specs = {setup_script, flagged("Port/piped.txt", 1 << 3)};
    ZipParts described = make_zip_parts(described_specs);
    {
        size_t at = described.offsets[1];
        described.local.replace(at + 14, 4, std::string(4, '\0'));  // the local CRC left at 0
        // The descriptor holds its signature, the CRC, the compressed size and the unpacked size,
        // 4 bytes each. Appending works because the piped entry is the last one, so the descriptor
        // comes straight after its data.
        described.local += zip_u32(0x08074b50) + zip_u32(zip_crc("x")) + zip_u32(1) + zip_u32(1);
        // The directory follows the descriptor now.
    }
    const struct {
        const char* name;
        std::string zip;
        bool ok;
    } cases[] = {
        {"as written", parts.whole(), true},
        {"a data descriptor with the sizes", described.whole(), true},
        {"another name in the local header", local_patched(30, "P0rt"), false},
        {"other flags in the local header", local_patched(6, zip_u16(0x800)), false},
        {"another method in the local header", local_patched(8, zip_u16(8)), false},
        {"another CRC in the local header", local_patched(14, zip_u32(1)), false},
        {"other sizes in the local header", local_patched(18, zip_u32(4)), false},
        {"no local header there", central_offset(3), false},
        {"two entries sharing one local header", central_offset(0), false},
        {"an entry inside another entry's data", nested.whole(), false},
        {"data running into the directory", [&] {
             // Both sizes are raised to 50 in the directory and in the local header, so the two
             // still agree. The data is 5 bytes long, so the claimed range runs 45 bytes into the
             // directory.
             ZipParts changed = parts;
             size_t entry = changed.central.rfind("PK\x01\x02");
             changed.central.replace(entry + 20, 8, zip_u32(50) + zip_u32(50));
             changed.local.replace(second + 18, 8, zip_u32(50) + zip_u32(50));
             return changed.whole();
         }(), false},
        {"slack between the directory and the end record", [&] {
             // Puts a second copy of the directory between the first one and the end record. A
             // reader that steps back from the end record by the directory size finds that copy;
             // one that follows the offset finds the first.
             ZipParts changed = parts;
             std::string whole = changed.local + changed.central + parts.central + changed.end_record();
             return whole;
         }(), false},
        {"more than 2 GiB unpacked", [&] {
             // Each entry claims 0x48000000 bytes, 1,207,959,552, which is below 2 GiB on its own.
             // Together they make 2,415,919,104 and pass it, so the limit has to apply to the sum.
             std::vector<ZipSpec> big = {setup_script, {"Port/a.bin"}, {"Port/b.bin"}};
             for (size_t i = 1; i < big.size(); ++i)
                 big[i].method = 8;
             // Built after the method is set to deflate: a stored entry has equal packed and
             // unpacked sizes, so raising only the unpacked size would be refused for another
             // reason.
             ZipParts changed = make_zip_parts(big);
             for (size_t i = 1; i < big.size(); ++i) {
                 changed.local.replace(changed.offsets[i] + 22, 4, zip_u32(0x48000000));
                 size_t entry = 0;
                 // Steps from signature to signature up to entry i, each search starting one byte
                 // past the last hit. For i = 1 the first round finds the setup script and the
                 // second finds a.bin.
                 for (size_t k = 0; k <= i; ++k)
                     entry = changed.central.find("PK\x01\x02", k == 0 ? 0 : entry + 1);
                 changed.central.replace(entry + 24, 4, zip_u32(0x48000000));
             }
             return changed.whole();
         }(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip_ok(c.zip), c.ok) << c.name;
}

TEST(ReleaseZip, ExactlyOneTopLevelFolderAndItsFileCount) {
    std::string zip = make_zip({"Port/", "Port/setup/setup.ps1", "Port/a.txt", "Port/sub/", "Port/sub/b.txt",
                                "README.txt"});
    ReleaseZipFacts facts;
    ASSERT_TRUE(zip_ok(zip, &facts));
    // Counted are setup.ps1, a.txt and sub/b.txt; the entries for Port/ and Port/sub/ are folders
    // and do not add to it. The apply script counts files the same way below the unpacked folder
    // and stops if its number differs.
    EXPECT_EQ(facts.file_count, 3u);  // the folder's files; README.txt beside it is not unpacked into the port
    EXPECT_FALSE(zip_ok(make_zip({"Port/setup/setup.ps1", "Other/x.txt"})));
    // A second top-level folder is refused even when it is empty, since the apply script insists
    // on finding exactly one folder.
    EXPECT_FALSE(zip_ok(make_zip({"Port/setup/setup.ps1", "Other/"})));
}

// The undamaged archive is asserted first, so each refusal after it comes from the damage done in
// that line.
TEST(ReleaseZip, DamagedArchives) {
    std::string good = make_zip({"Port/setup/setup.ps1"});
    ASSERT_TRUE(zip_ok(good));
    EXPECT_FALSE(zip_ok(""));
    EXPECT_FALSE(zip_ok(good.substr(0, good.size() - 1)));          // cut end record
    // The end record is whole, but with 10 bytes gone from the front its directory offset points
    // 10 bytes too far.
    EXPECT_FALSE(zip_ok(good.substr(10)));                          // directory offset now wrong
    EXPECT_FALSE(zip_ok(std::string(100, 'z')));
    std::string bad_signature = good;
    // Spoils the signature of the directory entry while every size and offset stays right.
    bad_signature[good.find("PK\x01\x02")] = 'Q';
    EXPECT_FALSE(zip_ok(bad_signature));
    // The last two bytes of the end record are its comment length. They are replaced by 3, low
    // byte first, and three bytes of comment follow. The explicit length 2 is needed because the
    // string contains a NUL.
    EXPECT_TRUE(zip_ok(good.substr(0, good.size() - 2) + std::string("\x03\x00", 2) + "abc"));  // a comment
}

// The order inside the script matters. The program is moved aside to a .old name before robocopy
// runs, and moved back if robocopy reports 8 or more, the range in which it signals failed copies,
// or if the new files contain no program. The unpacked count is checked before anything in the
// root is replaced.
TEST(ApplyScript, ExactBytes) {
    // The script as it stands in the release notes of the updater; CR LF after each line.
    const char* lines[] = {
        "param([string]$Zip, [string]$Root, [string]$Exe, [int]$Files)",
        "$ErrorActionPreference = 'Stop'",
        "$tmp = Join-Path $Root 'build\\update\\unpacked'",
        "if (Test-Path -LiteralPath $tmp) { Remove-Item -LiteralPath $tmp -Recurse -Force }",
        "Write-Output 'Unpacking the update...'",
        "Microsoft.PowerShell.Archive\\Expand-Archive -LiteralPath $Zip -DestinationPath $tmp -Force -ErrorAction Stop",
        "$top = @(Get-ChildItem -LiteralPath $tmp -Directory)",
        "if ($top.Count -ne 1 -or -not (Test-Path -LiteralPath (Join-Path $top[0].FullName 'setup\\setup.ps1'))) { "
        "throw 'The download is not a release zip.' }",
        "$top = $top[0]",
        "$count = @(Get-ChildItem -LiteralPath $top.FullName -Recurse -File -Force).Count",
        "if ($count -ne $Files) { throw \"The update was not unpacked whole ($count of $Files files).\" }",
        "$old = $Exe + '.old'",
        "if (Test-Path -LiteralPath $old) { Remove-Item -LiteralPath $old -Force }",
        "Move-Item -LiteralPath $Exe -Destination $old",
        "Write-Output 'Copying the new files...'",
        "& robocopy $top.FullName $Root /E /IS /IT /IM /R:2 /W:1 /NFL /NDL /NJH /NJS /NP | Out-Null",
        "if ($LASTEXITCODE -ge 8) { Move-Item -LiteralPath $old -Destination $Exe -Force; throw \"Copying failed "
        "(robocopy $LASTEXITCODE).\" }",
        "if (-not (Test-Path -LiteralPath $Exe)) { Move-Item -LiteralPath $old -Destination $Exe -Force }",
        "Remove-Item -LiteralPath $tmp -Recurse -Force",
        "Remove-Item -LiteralPath $Zip -Force",
        "Write-Output 'Updated.'",
    };
    std::string expected;
    for (const char* line : lines)
        expected += std::string(line) + "\r\n";
    // The text is built with its stated size, so the comparison covers all of it and does not stop
    // at a NUL.
    EXPECT_EQ(std::string(apply_script_text, apply_script_size), expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 21);
    EXPECT_EQ(std::strlen(apply_script_text), apply_script_size);  // no NUL inside
}

// Every path is put in quotes, since a blank as in "P x" would otherwise split it into two
// arguments; the file count goes in bare. A backslash just before the closing quote is doubled,
// because \" would be read as a literal quote and the root would swallow the arguments after it.
// Backslashes elsewhere stay single.
TEST(ApplyScript, CommandLine) {
    EXPECT_EQ(apply_command(L"C:\\P x\\build\\update\\apply.ps1", L"C:\\P x\\build\\update\\update.zip", L"C:\\P x",
                            L"C:\\P x\\L.exe", 412),
              L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"C:\\P x\\build\\update\\apply.ps1\" -Zip "
              L"\"C:\\P x\\build\\update\\update.zip\" -Root \"C:\\P x\" -Exe \"C:\\P x\\L.exe\" -Files 412");
    // A port at a drive root: the trailing backslash must not escape the quote.
    EXPECT_EQ(apply_command(L"a", L"b", L"E:\\", L"\xE9t\xE9.exe", 0),
              L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"a\" -Zip \"b\" -Root \"E:\\\\\" -Exe "
              L"\"\xE9t\xE9.exe\" -Files 0");
}
