// The zip writer against the launcher's own reader: what it writes passes
// every check a release package must pass and unpacks byte for byte (names
// with a blank, non-ASCII letters and [ ], an empty file, data that deflate
// cannot shrink); and what the reader checked, it unpacks again with the
// same checks, so bytes changed after the check are caught (the writer
// stores; the reader's inflating is the release tests' and the fixtures').
#include <gtest/gtest.h>

#include <random>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"

namespace {

ReadAt reader_of(const std::string& zip) {
    return [&zip](uint64_t offset, size_t count, std::string* bytes) {
        if (offset > zip.size())
            return false;
        *bytes = zip.substr((size_t)offset, count);
        return true;
    };
}

std::string unpacked(const ZipItem& item, const std::string& zip) {
    std::string bytes;
    bool ok = unpack_zip_item(item, reader_of(zip), [&bytes](const unsigned char* piece, size_t count) {
        bytes.append((const char*)piece, count);
        return true;
    });
    return ok ? bytes : "(refused)";
}

std::string noise(size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = (char)random();
    return bytes;
}

}  // namespace

TEST(ZipWriter, WhatItWritesTheReaderChecksAndUnpacksByteForByte) {
    std::vector<ZipInput> inputs = {
        {"manifest.txt", "Zarvel Brimlet save backup\r\n"},
        {"saves/card_a.raw", std::string(512 * 1024, '\x5A')},
        {"saves/shots [1]/caf\xC3\xA9 \xE6\x97\xA5.png", noise(70000)},
        {"saves/empty.ini", ""},
    };
    std::string zip = zip_archive(inputs, 1800000000);
    ASSERT_FALSE(zip.empty());
    std::vector<ZipItem> items;
    std::string refused;
    ASSERT_TRUE(read_checked_zip(zip.size(), reader_of(zip), &items, &refused)) << refused;
    ASSERT_EQ(items.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(items[i].path, inputs[i].path);
        EXPECT_FALSE(items[i].folder);
        EXPECT_EQ(items[i].size, inputs[i].bytes.size());
        EXPECT_TRUE(unpacked(items[i], zip) == inputs[i].bytes) << inputs[i].path;
    }
    EXPECT_EQ(items[2].parts.size(), 3u);
}

TEST(ZipWriter, NothingToWriteOrANameThatCannotBeOneGivesNoArchive) {
    EXPECT_TRUE(zip_archive({}, 1800000000).empty());
    EXPECT_TRUE(zip_archive({{"", "x"}}, 1800000000).empty());
}

TEST(ZipReader, BytesChangedAfterTheCheckAreNotUnpacked) {
    std::string zip = zip_archive({{"saves/card_a.raw", std::string(8192, 'a') + "tail"}}, 1800000000);
    std::vector<ZipItem> items;
    ASSERT_TRUE(read_checked_zip(zip.size(), reader_of(zip), &items));
    ASSERT_EQ(items.size(), 1u);
    std::string changed = zip;
    // A byte in the middle of its data changed: the CRC catches it.
    changed[(size_t)items[0].data + items[0].packed / 2] ^= 0x55;
    EXPECT_EQ(unpacked(items[0], changed), "(refused)");
    EXPECT_EQ(unpacked(items[0], zip), std::string(8192, 'a') + "tail");
    // A taker that refuses stops the unpacking.
    EXPECT_FALSE(unpack_zip_item(items[0], reader_of(zip), [](const unsigned char*, size_t) { return false; }));
}
