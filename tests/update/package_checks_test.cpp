// What is checked of a release zip before anything of it is unpacked: its
// size and digest, its names (NTFS's own letter case, names Windows cannot
// hold or rewrites), every entry's data unpacked, the file filled from its
// first byte to the directory, the type bits of every host, and the layouts
// that real tools (libarchive, Info-ZIP to a pipe, a stored inner zip) write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "tests/helpers/zip_fixture.h"
#include "update/package_checks.h"
#include "archive/zip_names.h"

namespace {
bool zip_ok(const std::string& zip, ReleaseZipFacts* facts = nullptr) {
    return is_release_zip(zip.size(), [&](uint64_t offset, size_t count, std::string* bytes) {
        if (offset > zip.size() || count > zip.size() - offset)
            return false;
        *bytes = zip.substr((size_t)offset, count);
        return true;
    }, facts);
}

}  // namespace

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

// 0xFFFF entries in the end record says "look in the Zip64 record": refused
// even when the directory really holds that many; one entry fewer passes.
TEST(ReleaseZip, SixtyFiveThousandFiveHundredThirtyFiveEntriesMeanZip64) {
    for (size_t count : {size_t(0xFFFE), size_t(0xFFFF)}) {
        std::vector<ZipSpec> specs = {{"Port/setup/setup.ps1"}};
        for (size_t i = 1; i < count; ++i)
            specs.push_back({"Port/f" + std::to_string(i)});
        EXPECT_EQ(zip_ok(make_zip_of(specs)), count == 0xFFFE) << count << " entries";
    }
}

namespace {

const ZipSpec setup_script = {"Port/setup/setup.ps1"};

// A release zip with one more entry.
std::string with_entry(const ZipSpec& spec) { return make_zip_of({setup_script, spec}); }

ZipSpec flagged(std::string name, int flags) {
    ZipSpec spec{std::move(name)};
    spec.flags = flags;
    return spec;
}

}  // namespace

// Names that PowerShell's archive module (which trims .NET's white space from
// every part), Windows or the code page would turn into something else.
TEST(ReleaseZip, NamesThatTrimOrDecodeIntoOthers) {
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
    auto with = [](void (*change)(ZipSpec*)) {
        ZipSpec spec{"Port/data.bin"};
        change(&spec);
        return with_entry(spec);
    };
    const std::string unicode_path = zip_u16(0x7075) + zip_u16(20) + std::string(1, '\1') + zip_u32(0) +
                                     "../../evil.txt" + "x";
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
    auto local_patched = [&](size_t at, const std::string& bytes) {
        ZipParts changed = parts;
        changed.local.replace(second + at, bytes.size(), bytes);
        return changed.whole();
    };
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
    uint32_t inner_offset = outer.offsets[1] + 30 + (uint32_t)std::string("Port/outer.bin").size();
    inner_entry.replace(42, 4, zip_u32(inner_offset));
    nested.central += inner_entry;
    nested.offsets.push_back(inner_offset);
    // A data descriptor, as a zip written to a pipe has.
    std::vector<ZipSpec> described_specs = {setup_script, flagged("Port/piped.txt", 1 << 3)};
    ZipParts described = make_zip_parts(described_specs);
    {
        size_t at = described.offsets[1];
        described.local.replace(at + 14, 4, std::string(4, '\0'));  // the local CRC left at 0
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
             ZipParts changed = parts;
             size_t entry = changed.central.rfind("PK\x01\x02");
             changed.central.replace(entry + 20, 8, zip_u32(50) + zip_u32(50));
             changed.local.replace(second + 18, 8, zip_u32(50) + zip_u32(50));
             return changed.whole();
         }(), false},
        {"slack between the directory and the end record", [&] {
             ZipParts changed = parts;
             std::string whole = changed.local + changed.central + parts.central + changed.end_record();
             return whole;
         }(), false},
        {"more than 2 GiB unpacked", [&] {
             std::vector<ZipSpec> big = {setup_script, {"Port/a.bin"}, {"Port/b.bin"}};
             for (size_t i = 1; i < big.size(); ++i)
                 big[i].method = 8;
             ZipParts changed = make_zip_parts(big);
             for (size_t i = 1; i < big.size(); ++i) {
                 changed.local.replace(changed.offsets[i] + 22, 4, zip_u32(0x48000000));
                 size_t entry = 0;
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
    EXPECT_EQ(facts.file_count, 3u);  // the folder's files; README.txt beside it is not unpacked into the port
    EXPECT_FALSE(zip_ok(make_zip({"Port/setup/setup.ps1", "Other/x.txt"})));
    EXPECT_FALSE(zip_ok(make_zip({"Port/setup/setup.ps1", "Other/"})));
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

namespace {

std::vector<uint32_t> code_points(const std::string& utf8) {
    std::vector<uint32_t> decoded;
    EXPECT_TRUE(decode_utf8(utf8, &decoded)) << utf8;
    return decoded;
}

// The directory record of entry `index`.
size_t central_record(const ZipParts& parts, size_t index) {
    size_t at = 0;
    for (size_t k = 0; k <= index; ++k)
        at = parts.central.find("PK\x01\x02", k == 0 ? 0 : at + 1);
    return at;
}

// Sets the CRC (14/16), packed (18/20) and unpacked (22/24) size of entry
// `index` in its local header and its directory record.
void set_listed(ZipParts* parts, size_t index, uint32_t crc, uint32_t packed, uint32_t unpacked) {
    size_t local = parts->offsets[index], central = central_record(*parts, index);
    put32(&parts->local, local + 14, crc);
    put32(&parts->local, local + 18, packed);
    put32(&parts->local, local + 22, unpacked);
    put32(&parts->central, central + 16, crc);
    put32(&parts->central, central + 20, packed);
    put32(&parts->central, central + 24, unpacked);
}

// Adds `bytes` to every directory offset from entry `first` on.
void shift_offsets(ZipParts* parts, size_t first, uint32_t bytes) {
    for (size_t i = first; i < parts->offsets.size(); ++i) {
        size_t central = central_record(*parts, i);
        parts->offsets[i] += bytes;
        put32(&parts->central, central + 42, parts->offsets[i]);
    }
}

// A release whose last entry carries a data descriptor (flag 3) after its
// data, its local header's CRC and sizes as `local` says: which of them
// stay, the rest left 0.
struct LocalSizes {
    bool crc, packed, unpacked;
};

std::string with_descriptor(ZipSpec last, LocalSizes local) {
    last.flags = 1 << 3;
    ZipParts parts = make_zip_parts({setup_script, last});
    size_t at = parts.offsets[1];
    uint32_t crc = zip_crc(last.data);
    uint32_t packed = (uint32_t)(last.method == 8 ? zip_deflate(last.data).size() : last.data.size());
    put32(&parts.local, at + 14, local.crc ? crc : 0);
    put32(&parts.local, at + 18, local.packed ? packed : 0);
    put32(&parts.local, at + 22, local.unpacked ? (uint32_t)last.data.size() : 0);
    parts.local += zip_u32(0x08074b50) + zip_u32(crc) + zip_u32(packed) + zip_u32((uint32_t)last.data.size());
    return parts.whole();
}

std::string some_text(size_t size) {
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += std::to_string(i * 7919 % 100003) + " ";
    text.resize(size);
    return text;
}

}  // namespace

// One row for each way a zip could get past the check until now; each was
// accepted (or, for the last rows, refused) by the check before this one.
TEST(ReleaseZip, WhatEveryReaderWouldUnpack) {
    const std::string text = some_text(100000);
    auto entry = [&](ZipSpec spec) { return make_zip_parts({setup_script, spec}); };

    // Data never read: sizes and CRC that lie.
    ZipParts bomb = entry({"Port/empty.bin", std::string(32u << 20, 'a'), -1, 8});
    set_listed(&bomb, 1, 0, (uint32_t)zip_deflate(std::string(32u << 20, 'a')).size(), 0);
    std::string ten_and_more = std::string(10, 'b') + std::string(1 << 20, 'c');
    ZipParts more = entry({"Port/ten.bin", ten_and_more, -1, 8});
    set_listed(&more, 1, zip_crc(ten_and_more.substr(0, 10)), (uint32_t)zip_deflate(ten_and_more).size(), 10);
    std::string cut_stream = zip_deflate(text).substr(0, 3000);
    ZipParts truncated = entry({"Port/cut.txt", cut_stream});
    {
        size_t local = truncated.offsets[1], central = central_record(truncated, 1);
        truncated.local.replace(local + 8, 2, zip_u16(8));
        truncated.central.replace(central + 10, 2, zip_u16(8));
        set_listed(&truncated, 1, zip_crc(text), (uint32_t)cut_stream.size(), (uint32_t)text.size());
    }
    ZipParts wrong_crc = entry({"Port/launcher.exe", "MZ real program"});
    set_listed(&wrong_crc, 1, zip_crc("MZ real program") ^ 1, 15, 15);
    ZipParts trailing = entry({"Port/trail.txt", zip_deflate("hello") + "junk"});
    {
        size_t local = trailing.offsets[1], central = central_record(trailing, 1);
        trailing.local.replace(local + 8, 2, zip_u16(8));
        trailing.central.replace(central + 10, 2, zip_u16(8));
        set_listed(&trailing, 1, zip_crc("hello"), (uint32_t)zip_deflate("hello").size() + 4, 5);
    }

    // Entries the directory does not list.
    const std::string hidden = make_zip_parts({{"Port/evil.exe", "MZ"}}).local;
    ZipParts gap = make_zip_parts({setup_script, {"Port/a.txt"}, {"Port/b.txt"}});
    gap.local.insert(gap.offsets[2], hidden);
    shift_offsets(&gap, 2, (uint32_t)hidden.size());
    ZipParts before_first = make_zip_parts({setup_script, {"Port/a.txt"}});
    before_first.local.insert(0, hidden);
    shift_offsets(&before_first, 0, (uint32_t)hidden.size());
    // A fake descriptor inside a stored entry's data, then a whole entry: a
    // reader from a pipe ends the entry at the fake one.
    std::string smuggler = "abc" + zip_u32(0x08074b50) + zip_u32(zip_crc("abc")) + zip_u32(3) + zip_u32(3) + hidden;

    const struct {
        const char* name;
        std::string zip;
        bool ok;
    } cases[] = {
        {"deflated, declared empty, 32 MiB inside", bomb.whole(), false},
        {"declared 10 bytes, 1 MiB more inside", more.whole(), false},
        {"a deflate stream cut short", truncated.whole(), false},
        {"stored with a wrong CRC", wrong_crc.whole(), false},
        {"bytes after the deflate stream's end", trailing.whole(), false},
        {"deflated as listed", entry({"Port/text.txt", text, -1, 8}).whole(), true},
        {"an entry in a gap between listed ones", gap.whole(), false},
        {"an entry before the first listed one", before_first.whole(), false},
        {"stored, a descriptor, no sizes in the local header",
         with_descriptor({"Port/a.bin", smuggler}, {false, false, false}), false},
        // Read from a pipe, libarchive ends a stored entry at the first
        // descriptor signature whatever its local header says (bsdtar wrote
        // the smuggled entry): refused with the sizes given too.
        {"stored, a descriptor, the sizes in the local header",
         with_descriptor({"Port/a.bin", smuggler}, {false, true, true}), false},
        {"stored, a descriptor, its data without a descriptor's signature",
         with_descriptor({"Port/a.bin", "abcPK\x07 PK" + std::string(3000, 'd')}, {false, true, true}), true},
        {"stored, a descriptor signature across a megabyte's seam",
         with_descriptor({"Port/a.bin", std::string((1 << 20) - 2, 'd') + std::string("PK\x07\x08", 4) + "tail"},
                         {false, true, true}),
         false},
        // What real tools write.
        {"libarchive (Windows' tar.exe): CRC and packed size 0, unpacked size stated",
         with_descriptor({"Port/text.txt", text, -1, 8}, {false, false, true}), true},
        {"Info-ZIP to a pipe: deflated, all three 0",
         with_descriptor({"Port/text.txt", text, -1, 8}, {false, false, false}), true},
        {"Info-ZIP to a pipe: an empty stored file", with_descriptor({"Port/empty.txt", ""}, {false, false, false}),
         true},
        {"a local size that differs from the directory's",
         with_descriptor({"Port/text.txt", text, -1, 8}, {false, false, true}).replace(
             make_zip_parts({setup_script}).local.size() + 22, 4, zip_u32(5)),
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip_ok(c.zip), c.ok) << c.name;
}

TEST(ReleaseZip, TypesOfEveryHostAndFolderAttributes) {
    auto with = [](const char* name, uint16_t made_by, uint32_t external) {
        ZipSpec spec{name};
        spec.made_by = made_by;
        spec.external = external;
        return make_zip_of({setup_script, spec});
    };
    const uint32_t link = 0xA1FF0000u, unix_folder = 0x41ED0000u, dos_folder = 0x10;
    const struct {
        const char* name;
        std::string zip;
        bool ok;
    } cases[] = {
        {"a link, host 0 (MS-DOS)", with("Port/l", 0x014, link), false},
        {"a link, host 2 (VMS)", with("Port/l", 0x214, link), false},
        {"a link, host 5 (Atari)", with("Port/l", 0x514, link), false},
        {"a link, host 16 (BeOS)", with("Port/l", 0x1014, link), false},
        {"a link, host 30 (OS/X)", with("Port/l", 0x1E14, link), false},
        {"a device, host 10 (NTFS)", with("Port/d", 0x0A14, 0x21B60000u), false},
        {"a regular file, host 0", with("Port/f.txt", 0x014, 0x81A40020u), true},
        {"Unix folder mode on a file's name", with("Port/f", 0x31E, unix_folder), false},
        {"the MS-DOS folder attribute on a file's name", with("Port/f", 0x014, dos_folder), false},
        {"both on a folder's name", with("Port/f/", 0x31E, unix_folder | dos_folder), true},
        {"7-Zip's folder (Unix mode and MS-DOS bits)", with("Port/g/", 0x33F, 0x41ED8010u), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip_ok(c.zip), c.ok) << c.name;
}

TEST(ReleaseZip, VersionNeeded) {
    for (uint16_t needed : {10, 20, 45, 46, 63}) {
        ZipSpec spec{"Port/a.txt"};
        spec.needed = needed;
        EXPECT_EQ(zip_ok(make_zip_of({setup_script, spec})), needed <= 45) << needed;
    }
}

// Two names are one file when NTFS's upper-case table makes them equal.
TEST(NtfsLetterCase, KnownPairs) {
    const struct {
        const char* a;
        const char* b;
        bool one_file;
    } pairs[] = {
        {"\xCF\x8C", "\xCE\x8C", true},          // Greek omicron with tonos
        {"\xCE\xAC", "\xCE\x86", true},          // alpha with tonos
        {"\xC8\x99", "\xC8\x98", true},          // Romanian s with comma below
        {"\xC8\x9B", "\xC8\x9A", true},          // Romanian t with comma below
        {"\xE1\xBA\xA1", "\xE1\xBA\xA0", true},  // Vietnamese a with dot below
        {"\xE1\xBB\x87", "\xE1\xBB\x86", true},  // Vietnamese e with circumflex and dot below
        {"\xD5\xA1", "\xD4\xB1", true},          // Armenian ayb
        {"\xE2\x85\xB0", "\xE2\x85\xA0", true},  // Roman numeral one
        {"\xE2\x93\x90", "\xE2\x92\xB6", true},  // circled a
        {"\xE2\xB0\xB0", "\xE2\xB0\x80", true},  // Glagolitic az
        {"\xC3\xBF", "\xC5\xB8", true},          // y with diaeresis
        {"\xC3\xA9", "\xC3\x89", true},
        {"\xD0\xB4", "\xD0\x94", true},
        {"\xEF\xBD\x81", "\xEF\xBC\xA1", true},  // fullwidth a
        {"\xC4\xB0", "\xC4\xB1", false},         // I with dot, dotless i: two files on NTFS
        {"\xC4\xB1", "I", false},
        {"\xCE\xA3", "\xCF\x82", false},         // sigma and final sigma
        {"\xC2\xB5", "\xCE\x9C", false},         // micro sign and mu
        {"\xC5\xBF", "S", false},                // long s
        {"\xC7\x85", "\xC7\x84", false},         // title-case DZ with caron
        {"\xE1\x83\x90", "\xE1\xB2\x90", false}, // Georgian: mapped by Unicode after NTFS's table
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", false},  // Deseret: past the 16-bit table
        {"\xC3\x9F", "SS", false},               // sharp s has no one-letter capital
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(zip_name_key(code_points(p.a)) == zip_name_key(code_points(p.b)), p.one_file) << p.a << " " << p.b;
        // And as the release check sees them: two entries in one folder.
        std::string a = std::string("Port/") + p.a, b = std::string("Port/") + p.b;
        EXPECT_EQ(zip_ok(make_zip({"Port/setup/setup.ps1", a, b})), !p.one_file) << p.a << " " << p.b;
    }
    // A file beside a folder of the same name in another case.
    EXPECT_FALSE(zip_ok(make_zip({"Port/setup/setup.ps1", "Port/\xCF\x8C", "Port/\xCE\x8C/x.txt"})));
}

TEST(ReleaseZip, NamesWindowsCannotHold) {
    auto repeated = [](const char* utf8, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i)
            text += utf8;
        return text;
    };
    const struct {
        const char* name;
        std::vector<std::string> entries;
        bool ok;
    } cases[] = {
        {"255 letters", {"Port/" + repeated("a", 255)}, true},
        {"256 letters", {"Port/" + repeated("a", 256)}, false},
        {"255 UTF-16 units of accented letters", {"Port/" + repeated("\xC3\xA9", 255)}, true},
        {"128 emoji: 256 UTF-16 units", {"Port/" + repeated("\xF0\x9F\x98\x80", 128)}, false},
        {"a folder part of 256", {"Port/" + repeated("d", 256) + "/x.txt"}, false},
        {"the short alias of a long name beside it", {"Port/Long file name.txt", "Port/LONGFI~1.TXT"}, false},
        {"in lower case", {"Port/Long file name.txt", "Port/longfi~2.txt"}, false},
        {"the hashed form", {"Port/Long file name.txt", "Port/LO1A2B~1.TXT"}, false},
        {"the alias of a folder", {"Port/Program Data/x.txt", "Port/PROGRA~1/y.txt"}, false},
        {"the alias of a long extension", {"Port/notes.markdown", "Port/NOTES~1.MAR"}, false},
        {"a tilde name with no long name beside it", {"Port/README~1.TXT", "Port/README.TXT"}, true},
        {"an alias in another folder", {"Port/Long file name.txt", "Port/other/LONGFI~1.TXT"}, true},
        {"another extension", {"Port/Long file name.txt", "Port/LONGFI~1.DAT"}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> entries = {"Port/setup/setup.ps1"};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(zip_ok(make_zip(entries)), c.ok) << c.name;
    }
}

// 7-Zip and Info-ZIP store a .zip inside as it is: its own end record can
// fall in the last 64 KiB of the release. Only one may lie from the
// directory on.
TEST(ReleaseZip, AStoredInnerZip) {
    const std::string inner = make_zip({"a.txt", "b.txt"});
    ZipParts outer = make_zip_parts({setup_script, {"Port/mods/pack.zip", inner}});
    EXPECT_TRUE(zip_ok(outer.whole()));
    // The same signature in an entry's comment inside the directory.
    ZipParts commented = outer;
    size_t central = central_record(commented, 1);
    commented.central.replace(central + 32, 2, zip_u16(22));
    commented.central += ZipParts{"", "", {0}}.end_record();
    EXPECT_FALSE(zip_ok(commented.whole()));
}

namespace {

std::vector<uint32_t> points(const std::string& ascii_or_utf8) {
    std::vector<uint32_t> decoded;
    decode_utf8(ascii_or_utf8, &decoded);
    return decoded;
}

}  // namespace

// The folder-wide look finds exactly the pairs the pairwise rule finds, on
// random folders of short aliases and long names (letters outside ASCII too).
TEST(ShortAliases, TheFolderWideLookAgreesWithEveryPair) {
    std::mt19937 random(20270102);
    const std::vector<std::string> pieces = {"lo", "LO", "ng", "Lo", "1A", "2B", "~1", "~2", "~12", ".txt", ".TXT",
                                             ".t", ".markdown", " ", "\xC3\xA9", "_", "x", "F", "~", "0", "a.b"};
    int clashes = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::vector<uint32_t>> folder;
        std::set<std::string> seen;
        for (int n = 1 + (int)(random() % 5); n > 0; --n) {
            std::string name;
            for (int k = 1 + (int)(random() % 4); k > 0; --k)
                name += pieces[random() % pieces.size()];
            if (seen.insert(name).second)
                folder.push_back(points(name));
        }
        bool pairwise = false;
        for (const auto& alias : folder)
            for (const auto& other : folder)
                pairwise |= &alias != &other && could_be_short_alias(alias, other);
        clashes += pairwise;
        ASSERT_EQ(folder_has_short_alias(folder), pairwise) << "round " << round;
    }
    EXPECT_GT(clashes, 50);  // the rounds did reach the rule's both answers
    EXPECT_LT(clashes, 3950);
}

// 30,000 tilde names beside 30,000 long ones in one folder: the look is
// linear (pairwise it took minutes), and finds the one alias among them.
TEST(ShortAliases, AFolderOfThousandsIsLookedAtOnce) {
    std::vector<std::vector<uint32_t>> folder;
    for (int i = 0; i < 30000; ++i) {
        folder.push_back(points("Q" + std::to_string(100000 + i) + "~1.TXT"));
        folder.push_back(points("Long name " + std::to_string(i) + ".dat"));
    }
    EXPECT_FALSE(folder_has_short_alias(folder));
    folder.push_back(points("LONGNA~7.DAT"));
    EXPECT_TRUE(folder_has_short_alias(folder));
}

// A comment may hold a second directory with a Zip64 end record and its
// locator right before the end record: python's zipfile and libarchive then
// list another file. No comment holds a record, and no Zip64 record or
// locator lies where readers look for them.
TEST(ReleaseZip, NoRecordHidesInAComment) {
    ZipParts inner = make_zip_parts({setup_script, {"Port/other.ps1", "Write-Host hi"}});
    auto zip64_tail = [](uint64_t directory_offset, uint64_t directory_size) {
        std::string end64 = zip_u32(0x06064b50) + zip_u32(44) + zip_u32(0) + zip_u32(0) + zip_u16(45) + zip_u16(45) +
                            zip_u32(0) + zip_u32(0) + zip_u32(2) + zip_u32(0) + zip_u32(2) + zip_u32(0) +
                            zip_u32((uint32_t)directory_size) + zip_u32(0) + zip_u32((uint32_t)directory_offset) +
                            zip_u32(0);
        std::string locator = zip_u32(0x07064b50) + zip_u32(0) + zip_u32(0) + zip_u32(0) + zip_u32(1);
        return end64 + locator;
    };
    ZipSpec readme{"Port/readme.bin"};
    readme.comment = inner.central + zip64_tail(0, inner.central.size());
    ZipSpec locator_only{"Port/readme.bin"};
    locator_only.comment = zip_u32(0x07064b50) + std::string(16, '\0');
    ZipSpec harmless{"Port/readme.bin"};
    harmless.comment = "PKG notes: PK is fine, PK\x09\x09 too";
    std::string plain = make_zip_of({setup_script, {"Port/readme.bin"}});
    std::string archive_comment = plain;
    archive_comment.replace(archive_comment.size() - 2, 2, zip_u16(4));
    archive_comment += std::string("PK\x03\x04", 4);
    const struct {
        const char* name;
        std::string zip;
        bool ok;
    } cases[] = {
        {"a second directory with a Zip64 end record in a comment", make_zip_of({setup_script, readme}), false},
        {"a Zip64 locator in a comment", make_zip_of({setup_script, locator_only}), false},
        {"a comment with other bytes after PK", make_zip_of({setup_script, harmless}), true},
        {"the archive's comment holding a local header's signature", archive_comment, false},
        {"no comment at all", plain, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip_ok(c.zip), c.ok) << c.name;
}

// Release packages that common tools make, which every reader unpacks alike.
TEST(ReleaseZip, WhatJarAndJavaWrite) {
    ZipSpec first{"Port/", ""};
    first.extra = zip_u16(0xCAFE) + zip_u16(0);  // jar cfM's mark
    ZipSpec java_folder{"Port/setup/", ""};
    java_folder.method = 8;                      // an empty deflate stream: 03 00
    ZipSpec marked_with_data = first;
    marked_with_data.extra = zip_u16(0xCAFE) + zip_u16(2) + "xy";
    ZipSpec folder_with_data{"Port/setup/", "not empty"};
    folder_with_data.method = 8;
    const struct {
        const char* name;
        std::string zip;
        bool ok;
    } cases[] = {
        {"jar cfM: the 0xCAFE mark on the first entry", make_zip_of({first, setup_script}), true},
        {"Java's ZipOutputStream: folders deflated to two bytes", make_zip_of({java_folder, setup_script}), true},
        {"a 0xCAFE field that holds data", make_zip_of({marked_with_data, setup_script}), false},
        {"a deflated folder that holds data", make_zip_of({folder_with_data, setup_script}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip_ok(c.zip), c.ok) << c.name;
}

// A macOS Finder zip: resource forks under a __MACOSX second top folder,
// which the apply never looks at or copies; the top folder is judged (and
// its files counted) without it.
TEST(ReleaseZip, WhatTheMacOsFinderWrites) {
    ReleaseZipFacts facts;
    EXPECT_TRUE(zip_ok(make_zip({"Port/setup/setup.ps1", "Port/readme.txt", "__MACOSX/", "__MACOSX/Port/._readme.txt",
                                 "__MACOSX/Port/setup/._setup.ps1"}),
                       &facts));
    EXPECT_EQ(facts.file_count, 2u);
    EXPECT_FALSE(zip_ok(make_zip({"__MACOSX/Port/setup/setup.ps1"}))) << "the forks alone are no release";
    EXPECT_FALSE(zip_ok(make_zip({"Port/setup/setup.ps1", "Other/readme.txt"}))) << "another top folder still is";
}

TEST(ReleaseZip, ANameNotMarkedUtf8ThatIsNotAsciiSaysSo) {
    ZipSpec latin{"Port/caf\xE9.txt"};
    latin.flags = 0;  // not marked UTF-8: the code page decides what it means
    ReleaseZipFacts facts;
    EXPECT_FALSE(zip_ok(make_zip_of({setup_script, latin}), &facts));
    EXPECT_EQ(facts.refused, "a name in it is not marked as UTF-8 and is not plain ASCII, so its meaning depends on the "
                             "code page");
    ReleaseZipFacts other;
    EXPECT_FALSE(zip_ok(make_zip({"Port/setup/setup.ps1", "Port/../x"}), &other));
    EXPECT_EQ(other.refused, "");
}

// More than 2 GiB unpacked in all is refused from the directory alone,
// before any entry's data is read (inflating it would take the disk).
TEST(ReleaseZip, TwoGibibytesUnpackedInAllAreRefusedBeforeAnyDataIsRead) {
    ZipParts parts = make_zip_parts({setup_script, {"Port/big.bin", std::string(100, 'b'), -1, 8}});
    // The second entry's directory record says 3 GiB unpacked (deflated, as a bomb is).
    size_t record = parts.central.find("PK\x01\x02", 1);
    parts.central.replace(record + 24, 4, zip_u32(0xC0000000u));
    std::string zip = parts.whole();
    int reads = 0;
    bool accepted = is_release_zip(zip.size(), [&](uint64_t offset, size_t count, std::string* bytes) {
        ++reads;
        if (offset > zip.size() || count > zip.size() - offset)
            return false;
        *bytes = zip.substr((size_t)offset, count);
        return true;
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(reads, 2) << "past the end record and the directory, an entry's header or data was read";
}

// The player's saves are theirs: a package with anything under saves/ (in
// any letter case, either separator) is refused, saying why; an empty saves/
// folder entry writes nothing and passes.
TEST(ReleaseZip, APackageWithEntriesUnderSavesIsRefused) {
    const char* refused[] = {"Port/saves/card_a.raw", "Port/SAVES/settings.ini", "Port/Saves\\controls.ini",
                             "Port/saves/sub/", "Port/saves"};
    for (const char* name : refused) {
        ReleaseZipFacts facts;
        EXPECT_FALSE(zip_ok(make_zip({"Port/setup/setup.ps1", name}), &facts)) << name;
        EXPECT_EQ(facts.refused, "it holds files under saves\\, which are the player's own (a release ships its "
                                 "defaults elsewhere)")
            << name;
    }
    EXPECT_TRUE(zip_ok(make_zip({"Port/setup/setup.ps1", "Port/saves/"})));
    EXPECT_TRUE(zip_ok(make_zip({"Port/setup/setup.ps1", "Port/defaults/saves/settings.ini", "Port/savestates.txt"})));
}
