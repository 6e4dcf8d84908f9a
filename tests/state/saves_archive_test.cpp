// Export and import of the saves: an export imported into another port
// folder gives its saves byte for byte and backs up what was there first;
// a zip that is not a whole, honest export of saves\ is refused with a line
// that says why, and nothing is written. Folders with a blank, non-ASCII
// letters and [ ].
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/zip_writer.h"
#include "base/platform.h"
#include "base/text.h"
#include "hashes/sha256.h"
#include "state/save_backups.h"
#include "state/saves_archive.h"
#include "tests/helpers/test_files.h"
#include "tests/helpers/test_folder.h"
#include "tests/helpers/zip_fixture.h"

namespace {

namespace fs = std::filesystem;


// Two ports and a stick below one root: pc_saves is exported to exports and imported from there
// into deck_saves. The paths are built from root, which must stay the first member. SetUp makes
// exports and nothing else, so a missing saves or backups folder can itself be tested.
struct SavesArchive : testing::Test {
    fs::path root = fresh_test_folder("zb export [\xC3\xA9t\xC3\xA9]");
    fs::path pc_saves = root / "PC port" / "saves";
    fs::path deck_saves = root / "Deck port \xE6\x97\xA5" / "saves";
    fs::path backups = root / "backups";
    fs::path exports = root / "USB stick [1]";
    const int64_t now = 1800000000;
    void SetUp() override { fs::create_directories(exports); }
    void TearDown() override { fs::remove_all(root); }
    SavesMove import(const fs::path& zip) {
        return import_saves(wide_path(zip), wide_path(deck_saves), wide_path(backups), "1.0.0", now + 60);
    }
    // A zip with a manifest that lists `files` (path below saves\ and bytes),
    // holding `entries` as given: the cases change one thing each.
    std::string export_like(const std::vector<std::pair<std::string, std::string>>& files,
                            std::vector<ZipInput> entries) {
        // The manifest's sizes and hashes come from files, the zip's contents from entries, and
        // nothing here makes the two agree: that gap is what the cases use. The manifest goes in
        // ahead of the given entries.
        BackupManifest manifest;
        manifest.made_at = now;
        manifest.why = "exported";
        manifest.launcher_version = "1.0.0";
        for (const auto& file : files)
            manifest.files.push_back({utf8_to_utf16(file.first), file.second.size(), sha256_of(file.second)});
        entries.insert(entries.begin(), {"manifest.txt", manifest_text(manifest)});
        return zip_archive(entries, now);
    }
};

}  // namespace

TEST_F(SavesArchive, AnExportImportedIntoAnotherPortFolderGivesTheSavesByteForByte) {
    EXPECT_FALSE(export_saves(wide_path(pc_saves), wide_path(exports), "1.0.0", now).done) << "no saves yet";
    std::string card(512 * 1024, '\0');
    // The pattern repeats after 251 bytes, a prime, so it does not line up with buffers of 512 or
    // 4,096 bytes. A block put in the wrong place changes the card, which a card of one repeated
    // byte would not show.
    for (size_t i = 0; i < card.size(); ++i)
        card[i] = (char)(i * 7 % 251);
    write_test_file(pc_saves / "card_a.raw", card);
    write_test_file(pc_saves / "settings.ini", "fov=90\r\n");
    write_test_file(pc_saves / "shots [1]" / "caf\xC3\xA9.png", "picture");
    write_test_file(pc_saves / "disc_checks.txt", "the launcher's cache, no save");

    SavesMove made = export_saves(wide_path(pc_saves), wide_path(exports), "1.0.0", now);
    ASSERT_TRUE(made.done) << made.line;
    // 1800000000 is 2027-01-15 08:00 UTC, which gives the name. It has minutes but no seconds, so
    // a second export within the same minute meets a name in use and gets (2).
    EXPECT_EQ(file_name_of(made.path), L"Zarvel Brimlet saves 2027-01-15 0800.zip");
    EXPECT_TRUE(fs::exists(exports / "Zarvel Brimlet saves 2027-01-15 0800.zip"));
    EXPECT_EQ(made.line, "Saves exported to " + utf16_to_utf8(made.path) + ".");
    SavesMove second = export_saves(wide_path(pc_saves), wide_path(exports), "1.0.0", now);
    EXPECT_EQ(file_name_of(second.path), L"Zarvel Brimlet saves 2027-01-15 0800 (2).zip") << "never over another";
    // The same saves and the same time give the same bytes, so the zip's own name does not go into
    // it. EXPECT_TRUE on == keeps a failure from printing both sides, half a megabyte of binary
    // each, as EXPECT_EQ would; the cards below are compared in the same way.
    EXPECT_TRUE(read_test_file(exports / "Zarvel Brimlet saves 2027-01-15 0800.zip") == read_test_file(exports / "Zarvel Brimlet saves 2027-01-15 0800 (2).zip"));

    write_test_file(deck_saves / "card_a.raw", std::string(512 * 1024, '\x33'));
    write_test_file(deck_saves / "controls.ini", "[keys]\r\n");
    SavesMove imported = import(exports / "Zarvel Brimlet saves 2027-01-15 0800.zip");
    ASSERT_TRUE(imported.done) << imported.line;
    EXPECT_EQ(imported.line, "Imported the saves of Zarvel Brimlet saves 2027-01-15 0800.zip; the saves as they "
                             "were are in the newest backup.");
    EXPECT_TRUE(read_test_file(deck_saves / "card_a.raw") == card);
    EXPECT_EQ(read_test_file(deck_saves / "settings.ini"), "fov=90\r\n");
    EXPECT_EQ(read_test_file(deck_saves / "shots [1]" / "caf\xC3\xA9.png"), "picture");
    EXPECT_FALSE(fs::exists(deck_saves / "disc_checks.txt"));
    EXPECT_EQ(read_test_file(deck_saves / "controls.ini"), "[keys]\r\n") << "a file the export does not hold stays";

    // What the Deck had is the newest backup, and restoring it undoes the import.
    std::vector<SaveBackup> listed = list_save_backups(wide_path(backups));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].manifest.why, "before an import");
    ASSERT_TRUE(restore_save_backup(listed[0], wide_path(deck_saves), wide_path(backups), "1.0.0", now + 120).made);
    EXPECT_TRUE(read_test_file(deck_saves / "card_a.raw") == std::string(512 * 1024, '\x33'));
}

TEST_F(SavesArchive, AZipThatIsNoWholeHonestExportIsRefusedAndNothingIsWritten) {
    const std::string card(512 * 1024, '\x44');
    const std::string rest = "fov=90\r\n";
    struct Case {
        const char* what;
        std::string zip;
        std::string line;
    };
    // The first six cases are zips that can be read but whose manifest is missing, damaged or at
    // odds with the entries, and each gets a line that says which. The last three fail as zips,
    // before any manifest counts, so they share one line. Card_A.raw and card_a.RAW are one file
    // where case is ignored, and one would overwrite the other.
    std::vector<Case> cases = {
        {"no manifest", zip_archive({{"saves/card_a.raw", card}}, now),
         "Nothing was imported: it holds no manifest.txt, so it is not a saves export of this launcher."},
        {"a file outside saves/", export_like({{"card_a.raw", card}}, {{"saves/card_a.raw", card}, {"launcher.exe", "MZ"}}),
         "Nothing was imported: it holds launcher.exe, which is no part of a saves export."},
        {"a file its manifest does not list",
         export_like({{"card_a.raw", card}}, {{"saves/card_a.raw", card}, {"saves/extra.ini", rest}}),
         "Nothing was imported: saves\\extra.ini in it is not in its manifest."},
        {"a file that differs from its manifest", export_like({{"card_a.raw", card}}, {{"saves/card_a.raw", card + "x"}}),
         "Nothing was imported: saves\\card_a.raw in it differs from its manifest."},
        {"a listed file missing",
         export_like({{"card_a.raw", card}, {"settings.ini", rest}}, {{"saves/card_a.raw", card}}),
         "Nothing was imported: saves\\settings.ini is in its manifest but not in it."},
        {"a damaged manifest", zip_archive({{"manifest.txt", "not a manifest"}, {"saves/card_a.raw", card}}, now),
         "Nothing was imported: its manifest.txt is damaged."},
        {"a name climbing out", make_zip({"saves/../../evil.dll", "manifest.txt"}),
         "Nothing was imported: it is damaged, or holds a name or an entry that could unpack as something else."},
        {"two names one file on NTFS", make_zip({"manifest.txt", "saves/Card_A.raw", "saves/card_a.RAW"}),
         "Nothing was imported: it is damaged, or holds a name or an entry that could unpack as something else."},
        {"not a zip", std::string("PK but nothing more"),
         "Nothing was imported: it is damaged, or holds a name or an entry that could unpack as something else."},
    };
    // A CRC that lies: the entry's data is changed after the zip was made.
    std::string lying = export_like({{"card_a.raw", card}}, {{"saves/card_a.raw", card}});
    // One flipped bit is all that sets this zip apart from a good one. The expected line is the
    // one for damaged zips and not the one naming saves\card_a.raw, so the CRC is checked before
    // the manifest's hash is.
    lying[lying.size() / 3] ^= 1;
    cases.push_back({"data that does not match its CRC", lying,
                     "Nothing was imported: it is damaged, or holds a name or an entry that could unpack as something else."});
    write_test_file(deck_saves / "card_a.raw", "the Deck's card");
    for (const Case& c : cases) {
        // The slash in the label "a file outside saves/" makes that zip a file named .zip in a
        // folder of its own, which write_test_file creates just as it does the saves folders.
        fs::path zip = exports / (std::string(c.what) + ".zip");
        write_test_file(zip, c.zip);
        SavesMove move = import(zip);
        EXPECT_FALSE(move.done) << c.what;
        EXPECT_EQ(move.line, c.line) << c.what;
    }
    EXPECT_EQ(read_test_file(deck_saves / "card_a.raw"), "the Deck's card");
    // The backup is made after the checks and before the first write. A refusal adds none, so a
    // run of bad zips cannot push older backups out of the ten that are kept.
    EXPECT_FALSE(fs::exists(backups)) << "a refused import backs nothing up";
    EXPECT_EQ(import(exports / "missing.zip").line, "Nothing was imported: the zip could not be opened.");
}

TEST_F(SavesArchive, AZipLargerThanAnyExportIsRefusedBeforeItIsRead) {
    fs::path big = exports / "huge [saves].zip";
    write_test_file(big, "");
    // One byte over the limit, and all zeros, so no zip. Had it been read, it would be refused as
    // damaged; the line about its size shows that the size was looked at first, before so much
    // went into memory.
    fs::resize_file(big, saves_import_limit + 1);  // sparse: nothing is written
    EXPECT_EQ(import(big).line, "Nothing was imported: the zip is larger than any saves export (256 MB).");
}
