// The helpers every floor shares: sizes as the player reads them, text and
// path helpers, and the numbers read out of file bytes.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/ntfs_names.h"
#include "base/sizes.h"
#include "base/text.h"

// Runs small text, path and number helpers on fixed inputs and compares the results exactly, with
// no variables shared between tests. Longer lists of cases sit in tables walked by a loop of
// EXPECT checks, which carry on after a failure and print the input, so one run shows the bad rows
// together. Rounding, separators and units are therefore part of the checked result, and a change
// to any of them has to change the expected text too.
TEST(SizeText, OneConventionForEveryPage) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {43008, "43,008 bytes"},
        {1048575, "1,048,575 bytes"},
        {1048576, "1.0 MB"},
        {5242880, "5.0 MB"},
        {104805000, "99.9 MB"},
        {104805172, "100 MB"},           // 99.95 MB and up: no decimal (never "100.0")
        {851443712, "812 MB"},
        {1073741823, "1,024 MB"},        // just below 1 GB
        {1073741824, "1.0 GB"},
        {1459978240, "1.4 GB"},          // a GameCube disc, as Explorer shows it
        {8589934592ull, "8.0 GB"},
        {1099511627776ull, "1,024 GB"},
    };
    // The unit follows the byte count before rounding: 1073741823 is one byte short of 1 GB, so it
    // stays in MB and rounds up to 1,024. GB is the largest unit, hence 1,024 GB in the last row.
    for (const auto& c : cases)
        EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
}

TEST(SizeText, PairsShareTheLargerOnesUnit) {
    EXPECT_EQ(size_pair_text(5242880, 10485760), "5.0 / 10.0 MB");
    // 314572 / 1048576 is just under 0.3. A pair never drops to bytes here, even when both values
    // are zero, unlike a single size below 1 MB.
    EXPECT_EQ(size_pair_text(314572, 0), "0.3 / 0.0 MB");  // no total known yet
    EXPECT_EQ(size_pair_text(0, 0), "0.0 / 0.0 MB");
    // The larger value reaches 1 GB, so the smaller, 512 MB, is also given in GB as 0.5.
    EXPECT_EQ(size_pair_text(536870912, 1610612736), "0.5 / 1.5 GB");
    EXPECT_EQ(size_pair_text(157286400, 209715200), "150 / 200 MB");
    EXPECT_EQ(with_separators(1459978240), "1,459,978,240");
    EXPECT_EQ(with_separators(999), "999");
}

TEST(TextHelpers, CaseDigitsAndEnds) {
    // Only A to Z change: the two bytes of the capital E with an acute accent come back as they
    // were.
    EXPECT_EQ(lower_ascii("Zarvel BRIMLET.ISO \xC3\x89t\xC3\xA9"), "zarvel brimlet.iso \xC3\x89t\xC3\xA9");
    EXPECT_TRUE(ends_with("game.nkit.iso", ".iso"));
    // The suffix is longer than the text, which must give false and not read before its start.
    EXPECT_FALSE(ends_with("iso", ".iso"));
    const struct {
        const char* text;
        size_t limit;
        bool digits;
    } cases[] = {{"0", 1, true},  {"443", 5, true},  {"123456", 5, false}, {"", 5, false},
                 {"-1", 5, false}, {" 1", 5, false}, {"12a", 5, false},    {"99999999999999999999", std::string::npos, true}};
    // The limit is inclusive and counts characters: three pass a limit of 5, six do not. With npos
    // there is no limit, so twenty nines pass although they overflow 64 bits; true does not mean
    // that the number fits.
    for (const auto& c : cases)
        EXPECT_EQ(all_digits(c.text, c.limit), c.digits) << c.text;
}

TEST(TextHelpers, PathPieces) {
    // Both separators, and names with spaces, non-ASCII letters and brackets.
    EXPECT_EQ(file_name_of(std::string("C:\\a/b\\Switch.exe")), "Switch.exe");
    EXPECT_EQ(file_name_of(std::string("plain.exe")), "plain.exe");
    EXPECT_EQ(file_name_of(std::wstring(L"D:\\J\u00e9r\u00f4me [old]\\Zarvel Brimlet (USA).iso")),
              L"Zarvel Brimlet (USA).iso");
    // A path ending in a separator has an empty file name; the last folder is not taken instead.
    EXPECT_EQ(file_name_of(std::wstring(L"D:\\games\\")), L"");
    EXPECT_EQ(folder_of(L"D:\\J\u00e9r\u00f4me [old]/disc.iso"), L"D:\\J\u00e9r\u00f4me [old]");
    EXPECT_EQ(folder_of(L"disc.iso"), L"");
    // A separator is added only where the folder lacks one, so a drive root does not get two.
    EXPECT_EQ(joined(L"E:\\", L"switch"), L"E:\\switch");
    EXPECT_EQ(joined(L"E:/SD [1]/", L"atmosphere"), L"E:/SD [1]/atmosphere");
    EXPECT_EQ(joined(L"C:\\Users\\Ren\u00e9e", L"Downloads"), L"C:\\Users\\Ren\u00e9e\\Downloads");
}

TEST(ByteReaders, EndiannessAndShortBuffers) {
    const std::string bytes("\x01\x02\x03\x04\x05", 5);
    EXPECT_EQ(le16(bytes, 0), 0x0201u);
    EXPECT_EQ(le32(bytes, 1), 0x05040302u);
    EXPECT_EQ(be32(bytes, 0), 0x01020304u);
    // A read past the end gives 0 instead of reading past the buffer.
    EXPECT_EQ(le16(bytes, 4), 0u);
    EXPECT_EQ(le32(bytes, 2), 0u);
    EXPECT_EQ(be32(bytes, 5), 0u);
    // The largest offset plus 4 wraps round to 3, so a bounds check that adds before comparing
    // would let this read through.
    EXPECT_EQ(le32(bytes, (size_t)-1), 0u);
}

TEST(TextHelpers, NumbersNeverThrow) {
    uint64_t u = 7;
    int64_t s = 7;
    EXPECT_TRUE(parse_unsigned("18446744073709551615", &u));
    EXPECT_EQ(u, UINT64_MAX);
    EXPECT_TRUE(parse_signed("-9223372036854775808", &s));
    EXPECT_EQ(s, INT64_MIN);
    // The list includes the maximum plus one, which must be refused and not wrap to 0.
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "1x", "0x10", "18446744073709551616", "-1"})
        EXPECT_FALSE(parse_unsigned(bad, &u)) << bad;
    for (const char* bad : {"", "-", "+1", "9223372036854775808", "-9223372036854775809", "1.5"})
        EXPECT_FALSE(parse_signed(bad, &s)) << bad;
    EXPECT_EQ(u, UINT64_MAX);  // a failed read leaves the value alone
    EXPECT_EQ(s, INT64_MIN);
}

TEST(TextHelpers, VisibleText) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        std::string text, shown;
    } cases[] = {
        {"Zarvel Brimlet [USA] \xC3\xA9t\xC3\xA9.iso", "Zarvel Brimlet [USA] \xC3\xA9t\xC3\xA9.iso"},
        {"a\tb", "a\tb"},                                     // a tab breaks no line
        {"line one\nPASS", "line one" + r + "PASS"},
        {"\r\x1B[31mred", r + r + "[31mred"},
        {std::string("nul\0in", 6), "nul" + r + "in"},
        {"del\x7F", "del" + r},
        {"c1 \xC2\x85 \xC2\x9B", "c1 " + r + " " + r},        // NEL and CSI of C1
        {"bad \xFF\xFE", "bad " + r + r},
        {"overlong \xC0\xAF", "overlong " + r + r},
        {"surrogate \xED\xA0\x80", "surrogate " + r + r + r},
        {"cut \xE2\x82", "cut " + r + r},
        {"\xF0\x9F\x8E\xAE game", "\xF0\x9F\x8E\xAE game"},   // outside the BMP
    };
    // Invalid UTF-8 gives one mark per byte, so the three-byte surrogate gives three. A C1 control
    // is valid UTF-8 in two bytes and gives a single mark.
    for (const auto& c : cases)
        EXPECT_EQ(visible_text(c.text), c.shown) << c.text;
}

TEST(NtfsPathKey, NamesThatAreOneFileOnWindows) {
    const std::string key = ntfs_path_key("stage/A.arc");
    // Case and the kind of separator do not count, and dots and spaces are dropped from the end of
    // folder names as well as the file name, even when mixed.
    for (const char* same : {"STAGE/a.arc", "stage\\a.ARC", "stage/a.arc.", "Stage /a.arc  ", "stage./a.arc. ."})
        EXPECT_EQ(ntfs_path_key(same), key) << same;
    // A space before the extension is inside the name, so it still counts.
    for (const char* other : {"stage/a.arc2", "stage/a .arc", "stag/a.arc", "stage/a_arc", "stagea.arc"})
        EXPECT_NE(ntfs_path_key(other), key) << other;
    EXPECT_EQ(ntfs_path_key("\xC3\xA9t\xC3\xA9 [1].arc"), ntfs_path_key("\xC3\x89T\xC3\x89 [1].ARC"));
    EXPECT_NE(ntfs_path_key("\xC3\xA9t\xC3\xA9.arc"), ntfs_path_key("ete.arc"));
    // U+012E ends in the byte of a dot: it is never dropped as one.
    EXPECT_NE(ntfs_path_key("a\xC4\xAE"), ntfs_path_key("a"));
    // Not UTF-8 (a Shift-JIS name): read byte by byte, still a key.
    EXPECT_EQ(ntfs_path_key("\x83\x65st"), ntfs_path_key("\x83\x65ST"));
}

TEST(Paths, TheLinuxHomeFromWinesNtPath) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\\??\\Z:\\home\\jo", L"Z:\\home\\jo"},
        {L"\\??\\Z:\\home\\J\u00f6 [deck] \u65e5", L"Z:\\home\\J\u00f6 [deck] \u65e5"},
        {L"\\\\?\\Y:\\home\\deck", L"Y:\\home\\deck"},
        {L"Z:\\home\\jo", L"Z:\\home\\jo"},
        {L"\\??\\UNC\\server\\home", L""},
        {L"/home/jo", L""},
        {L"", L""},
    };
    // Either NT prefix is removed, and what remains must start with a drive letter; a UNC or Unix
    // path gives an empty result.
    for (const auto& c : cases)
        EXPECT_EQ(drive_path_of_nt_path(c.first), c.second) << utf16_to_utf8(c.first);
}
