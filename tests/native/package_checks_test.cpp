// What is checked of a package before it is unpacked: the address, the
// download loop with its length rules and cancel, size and digest, the zip's
// names; and the apply script's exact bytes and command line.
#include <gtest/gtest.h>

#include <cstring>

#include "update/apply_script.h"
#include "update/package_checks.h"
#include "update/package_stream.h"
#include "zip_fixture.h"

namespace {

bool zip_ok(const std::string& zip) {
    return is_release_zip(zip.size(), [&](uint64_t offset, size_t count, std::string* bytes) {
        if (offset > zip.size() || count > zip.size() - offset)
            return false;
        *bytes = zip.substr((size_t)offset, count);
        return true;
    });
}

}  // namespace

TEST(ContentLength, OnlyPlainDigitsCount) {
    struct Case {
        const char* text;
        int64_t value;
    };
    const Case cases[] = {{"1000", 1000}, {"0", 0},         {"", 0},     {"-5", 0},   {"12abc", 0},
                          {" 12", 0},     {"+7", 0},        {"9223372036854775807", INT64_MAX},
                          {"9223372036854775808", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_content_length(c.text), c.value) << c.text;
}

TEST(DownloadFraction, ClampedAndZeroWithoutTotal) {
    EXPECT_FLOAT_EQ(download_fraction(5242880, 10485760), 0.5f);
    EXPECT_FLOAT_EQ(download_fraction(123, 0), 0.0f);
    EXPECT_FLOAT_EQ(download_fraction(2000, 1000), 1.0f);
    EXPECT_FLOAT_EQ(download_fraction(-1, 1000), 0.0f);
    EXPECT_FLOAT_EQ(download_fraction(10, -5), 0.0f);
}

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
        HttpsAddress a;
        EXPECT_EQ(split_https_address(c.address, &a), c.ok) << c.address;
        if (c.ok) {
            EXPECT_EQ(a.host, c.host);
            EXPECT_EQ(a.port, c.port);
            EXPECT_EQ(a.path, c.path);
        }
    }
    EXPECT_TRUE(has_https_scheme("Https://x"));
    EXPECT_FALSE(has_https_scheme("http://x"));
}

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

TEST(StreamBody, LengthRulesCancelAndFailures) {
    struct Case {
        const char* name;
        std::vector<size_t> chunks;  // what each read returns; then 0
        int64_t total;
        int fail_read_at;   // -1: never
        int fail_write_at;  // -1: never
        int cancel_after;   // cancel set by the writer of this chunk, -1: never
        StreamEnd end;
        int64_t bytes;
        size_t written;
    };
    const Case cases[] = {
        {"no length: any length", {700, 300}, 0, -1, -1, -1, StreamEnd::complete, 1000, 2},
        {"exact length", {700, 300}, 1000, -1, -1, -1, StreamEnd::complete, 1000, 2},
        {"900 of 1000", {600, 300}, 1000, -1, -1, -1, StreamEnd::short_body, 900, 2},
        {"longer than announced", {600, 600}, 1000, -1, -1, -1, StreamEnd::short_body, 1200, 2},
        {"read fails", {500, 500}, 0, 1, -1, -1, StreamEnd::read_failed, 500, 1},
        {"write fails", {500, 500}, 0, -1, 1, -1, StreamEnd::write_failed, 500, 2},
        {"cancel: the chunk is written, then stop", {100, 100, 100}, 0, -1, -1, 1, StreamEnd::cancelled, 200, 2},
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

TEST(PackageMatches, LengthSizeAndDigest) {
    std::string digest(64, 'a');
    EXPECT_TRUE(package_matches(10, 0, -1, "", ""));          // nothing promised
    EXPECT_TRUE(package_matches(10, 10, 10, digest, digest));
    EXPECT_TRUE(package_matches(10, 0, 10, "", "ffff"));      // no digest: size alone
    EXPECT_TRUE(package_matches(10, 10, -1, digest, std::string(64, 'A')));
    EXPECT_FALSE(package_matches(10, 11, -1, "", ""));
    EXPECT_FALSE(package_matches(10, 0, 9, "", ""));
    EXPECT_FALSE(package_matches(10, 0, -1, digest, std::string(64, 'b')));
    EXPECT_FALSE(package_matches(10, 0, -1, digest, ""));     // no hash computed: no match
}

TEST(ReleaseZip, NamesAndTheFirstFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        bool ok;
    };
    const Case cases[] = {
        {"release", {"Port-v2/", "Port-v2/setup/setup.ps1", "Port-v2/ZarvelBrimletLauncher.exe", "README.txt"}, true},
        {"backslash names", {"Port\\setup\\setup.ps1"}, true},
        {"case does not matter", {"port/Setup/SETUP.ps1"}, true},
        {"no setup script", {"Port/launcher.exe"}, false},
        {"the first folder lacks it", {"B/setup/setup.ps1", "a/readme.txt"}, false},
        {"first in Windows order", {"b/x.txt", "A/setup/setup.ps1"}, true},
        {"only files", {"setup.ps1"}, false},
        {"zip-slip", {"Port/setup/setup.ps1", "Port/../../evil.exe"}, false},
        {"dot-dot alone", {"Port/setup/setup.ps1", ".."}, false},
        {"absolute", {"Port/setup/setup.ps1", "/etc/x"}, false},
        {"absolute backslash", {"Port/setup/setup.ps1", "\\Windows\\x"}, false},
        {"drive colon", {"Port/setup/setup.ps1", "C:/Windows/x"}, false},
        {"stream colon", {"Port/setup/setup.ps1", "Port/a.txt:hidden"}, false},
        {"non-ASCII names", {"Port \xC3\xA9t\xC3\xA9/setup/setup.ps1"}, true},
        {"empty", {}, false},
        {"folder entries", {"Port/", "Port/setup/", "Port/setup/setup.ps1"}, true},
        {"dots inside names", {"Port/setup/setup.ps1", "Port/a.b..c", "Port/.hidden", "Port/console.txt"}, true},
        {"COM0 and LPT10 are names", {"Port/setup/setup.ps1", "Port/COM0", "Port/LPT10.txt"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zip_ok(make_zip(c.entries)), c.ok) << c.name;
}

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
void put16(std::string* zip, size_t at, uint32_t value) {
    (*zip)[at] = (char)(value & 255);
    (*zip)[at + 1] = (char)(value >> 8);
}
void put32(std::string* zip, size_t at, uint32_t value) {
    put16(zip, at, value & 0xFFFF);
    put16(zip, at + 2, value >> 16);
}
}  // namespace

TEST(ReleaseZip, OnlyArchivesEveryReaderReadsAlike) {
    const std::string good = make_zip({"Port/setup/setup.ps1", "Port/readme.txt"});
    const size_t end = good.size() - 22;  // the end record of a zip without comment
    const std::string evil = make_zip({"Port/setup/setup.ps1", "Port/../../../evil.txt"});
    auto with_comment = [&](const std::string& comment) {
        std::string zip = good;
        put16(&zip, end + 20, (uint32_t)comment.size());
        return zip + comment;
    };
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
        {"0xFFFF entries", [&] {
             std::string zip = patched16(end + 8, 0xFFFF);
             put16(&zip, end + 10, 0xFFFF);
             return zip;
         }(), false},
        {"directory offset 0xFFFFFFFF", patched32(end + 16, 0xFFFFFFFF), false},
        {"directory size 0xFFFFFFFF", patched32(end + 12, 0xFFFFFFFF), false},
        {"directory larger than its entries", [&] {
             // Bytes after the last entry that the stated size takes in: room for a second listing.
             std::string zip = good.substr(0, end) + "PK\x01\x02" + good.substr(end);
             put32(&zip, end + 4 + 12, (uint32_t)(end - entry + 4));
             return zip;
         }(), false},
        {"fewer entries than the directory holds", [&] {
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

TEST(ReleaseZip, DamagedArchives) {
    std::string good = make_zip({"Port/setup/setup.ps1"});
    ASSERT_TRUE(zip_ok(good));
    EXPECT_FALSE(zip_ok(""));
    EXPECT_FALSE(zip_ok(good.substr(0, good.size() - 1)));          // cut end record
    EXPECT_FALSE(zip_ok(good.substr(10)));                          // directory offset now wrong
    EXPECT_FALSE(zip_ok(std::string(100, 'z')));
    std::string bad_signature = good;
    bad_signature[good.find("PK\x01\x02")] = 'Q';
    EXPECT_FALSE(zip_ok(bad_signature));
    EXPECT_TRUE(zip_ok(good.substr(0, good.size() - 2) + std::string("\x03\x00", 2) + "abc"));  // a comment
}

TEST(ApplyScript, ExactBytes) {
    // The script as it stands in the release notes of the updater; CR LF after each line.
    const char* lines[] = {
        "param([string]$Zip, [string]$Root, [string]$Exe)",
        "$ErrorActionPreference = 'Stop'",
        "$tmp = Join-Path $Root 'build\\update\\unpacked'",
        "if (Test-Path -LiteralPath $tmp) { Remove-Item -LiteralPath $tmp -Recurse -Force }",
        "Write-Output 'Unpacking the update...'",
        "Expand-Archive -LiteralPath $Zip -DestinationPath $tmp -Force",
        "$top = Get-ChildItem -LiteralPath $tmp -Directory | Select-Object -First 1",
        "if (-not $top -or -not (Test-Path -LiteralPath (Join-Path $top.FullName 'setup\\setup.ps1'))) { throw 'The "
        "download is not a release zip.' }",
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
    EXPECT_EQ(std::string(apply_script_text, apply_script_size), expected);
    EXPECT_EQ(apply_script_size, 1153u);
    EXPECT_EQ(std::strlen(apply_script_text), apply_script_size);  // no NUL inside
}

TEST(ApplyScript, CommandLine) {
    EXPECT_EQ(apply_command(L"C:\\P x\\build\\update\\apply.ps1", L"C:\\P x\\build\\update\\update.zip", L"C:\\P x",
                            L"C:\\P x\\L.exe"),
              L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"C:\\P x\\build\\update\\apply.ps1\" -Zip "
              L"\"C:\\P x\\build\\update\\update.zip\" -Root \"C:\\P x\" -Exe \"C:\\P x\\L.exe\"");
    // A port at a drive root: the trailing backslash must not escape the quote.
    EXPECT_EQ(apply_command(L"a", L"b", L"E:\\", L"\xE9t\xE9.exe"),
              L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"a\" -Zip \"b\" -Root \"E:\\\\\" -Exe "
              L"\"\xE9t\xE9.exe\"");
}
