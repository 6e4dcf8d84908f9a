// What the release check reads of a zip beyond its names: every entry's data
// unpacked, the file filled from its first byte to the directory, the type
// bits of every host, NTFS's own letter case, names Windows cannot hold, and
// the layouts that real tools (libarchive, Info-ZIP to a pipe, a stored inner
// zip) write.
#include <gtest/gtest.h>

#include "update/package_checks.h"
#include "update/zip_names.h"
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

const ZipSpec setup_script = {"Port/setup/setup.ps1"};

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

void put32(std::string* bytes, size_t at, uint32_t value) { bytes->replace(at, 4, zip_u32(value)); }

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
        {"stored, a descriptor, the sizes in the local header",
         with_descriptor({"Port/a.bin", smuggler}, {false, true, true}), true},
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
