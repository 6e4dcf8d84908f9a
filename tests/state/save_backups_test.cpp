// The saves' backups on disk: made only when the saves differ from the newest
// backup, the launcher's caches left out, written whole (a half-written one is
// never listed and goes at the next start), kept by the rules, and restored
// whole after the saves as they were are backed up, so a restore is undone
// by restoring that one. Folders with a blank, non-ASCII letters and [ ].
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/platform.h"
#include "state/save_backups.h"
#include "tests/helpers/test_files.h"
#include "tests/helpers/test_folder.h"

namespace {

namespace fs = std::filesystem;


// Each test gets an object, and so a root, of its own. saves and backups are built from root,
// which must stay declared above them because members are initialised in that order. Neither
// folder is created here: a test begins with no saves at all.
struct SaveBackups : testing::Test {
    fs::path root = fresh_test_folder("zb saves [\xC3\xA9t\xC3\xA9]");
    fs::path saves = root / "saves";
    fs::path backups = root / "backups \xE6\x97\xA5";
    const int64_t now = 1800000000;
    void TearDown() override { fs::remove_all(root); }
    BackupOutcome back_up(const std::string& why, int64_t when) {
        return back_up_saves(wide_path(saves), wide_path(backups), why, "1.0.0", when);
    }
};

}  // namespace

TEST_F(SaveBackups, OnlyWhatDiffersFromTheNewestIsBackedUpAndTheCachesStayOut) {
    EXPECT_FALSE(back_up("before a build", now).made) << "no saves yet: nothing to back up";
    write_test_file(saves / "card_a.raw", std::string(512 * 1024, '\x11'));
    write_test_file(saves / "settings.ini", "fov=90\r\n");
    write_test_file(saves / "disc_checks.txt", "the launcher's cache");
    write_test_file(saves / "shots" / "shot 1.png", "picture");
    BackupOutcome first = back_up("before a build", now);
    EXPECT_TRUE(first.made) << first.line;
    EXPECT_EQ(first.line, "Saves backed up before a build.");
    EXPECT_FALSE(back_up("before the game started", now + 10).made) << "the same saves again";
    write_test_file(saves / "disc_checks.txt", "the cache changed");
    EXPECT_FALSE(back_up("before the game started", now + 20).made) << "a cache is no save";
    // The new card has the same name and the same 524,288 bytes as the old one and differs just in
    // their value, so a comparison by names and sizes would miss this change.
    write_test_file(saves / "card_a.raw", std::string(512 * 1024, '\x22'));
    EXPECT_TRUE(back_up("before the game started", now + 30).made);

    std::vector<SaveBackup> listed = list_save_backups(wide_path(backups));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].manifest.why, "before the game started");  // newest first
    EXPECT_EQ(listed[1].manifest.why, "before a build");
    EXPECT_EQ(listed[1].manifest.launcher_version, "1.0.0");
    EXPECT_EQ(listed[1].manifest.files.size(), 3u);  // card, settings, the picture in a sub-folder
    EXPECT_EQ(listed[1].size(), 512u * 1024 + 8 + 7);
    for (const SavedFile& file : listed[1].manifest.files)
        EXPECT_NE(utf16_to_utf8(file.relative), "disc_checks.txt");
    EXPECT_EQ(read_whole_file(listed[1].folder + L"\\card_a.raw"), std::string(512 * 1024, '\x11'));
}

TEST_F(SaveBackups, AHalfWrittenOrDamagedBackupIsNeverListedAndGoesAtTheNextStart) {
    write_test_file(saves / "card_a.raw", "card");
    ASSERT_TRUE(back_up("before a build", now).made);
    // Three leftovers beside the one good backup: a folder with the writer's own .partial- prefix,
    // one whose manifest breaks off before its end line, and one with a card but no manifest. The
    // listing must skip all three, so the count below is 1.
    write_test_file(backups / ".partial-20270103-001500" / "card_a.raw", "cut short");
    write_test_file(backups / "20270103-001600" / "manifest.txt", "Zarvel Brimlet save backup\r\nmade 12");  // cut short
    write_test_file(backups / "20270103-001700" / "card_a.raw", "no manifest at all");
    EXPECT_EQ(list_save_backups(wide_path(backups)).size(), 1u);
    // The clean-up goes by the folder's name and not by whether its manifest reads: a folder named
    // like a finished backup stays on disk even though the list leaves it out.
    remove_partial_backups(wide_path(backups));
    EXPECT_FALSE(fs::exists(backups / ".partial-20270103-001500"));
    EXPECT_TRUE(fs::exists(backups / "20270103-001600")) << "only what the backup writer leaves half-written goes";
}

TEST_F(SaveBackups, ARestoreIsWholeAndCanBeUndone) {
    write_test_file(saves / "card_a.raw", "the old card");
    write_test_file(saves / "controls.ini", "key.A=J\r\n");
    ASSERT_TRUE(back_up("before a build", now).made);
    write_test_file(saves / "card_a.raw", "a damaged card");
    std::vector<SaveBackup> listed = list_save_backups(wide_path(backups));
    ASSERT_EQ(listed.size(), 1u);
    // The restore backs up the present saves before it writes. That backup, 60 seconds newer than
    // the first, is the one at the front of the list below.
    BackupOutcome restored = restore_save_backup(listed[0], wide_path(saves), wide_path(backups), "1.0.0", now + 60);
    EXPECT_TRUE(restored.made) << restored.line;
    EXPECT_EQ(read_test_file(saves / "card_a.raw"), "the old card");
    EXPECT_EQ(read_test_file(saves / "controls.ini"), "key.A=J\r\n");
    // The saves as they were before it: the newest backup now, so the restore is undone by restoring it.
    listed = list_save_backups(wide_path(backups));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].manifest.why, "before a restore");
    // listed is not read again after this, so listed[1] below is still the first backup, the one
    // holding "the old card".
    ASSERT_TRUE(restore_save_backup(listed[0], wide_path(saves), wide_path(backups), "1.0.0", now + 120).made);
    EXPECT_EQ(read_test_file(saves / "card_a.raw"), "a damaged card");

    // A backup whose file no longer matches its manifest restores nothing.
    ASSERT_TRUE(write_file_replacing(listed[1].folder + L"\\card_a.raw", "tampered"));
    BackupOutcome refused = restore_save_backup(listed[1], wide_path(saves), wide_path(backups), "1.0.0", now + 180);
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(refused.line, "This backup is damaged (card_a.raw differs from its manifest): nothing was restored.");
    EXPECT_EQ(read_test_file(saves / "card_a.raw"), "a damaged card");
}

TEST_F(SaveBackups, TheSupportFileSaysHowManyAndTheNewestNeverTheirContents) {
    EXPECT_EQ(save_backups_summary({}), "");
    write_test_file(saves / "card_a.raw", std::string(600 * 1024, 'c'));
    ASSERT_TRUE(back_up("before a build", 1798848000).made);  // 2027-01-02 00:00 UTC
    // Cards of 600 and 1,000 KB make 1,638,400 bytes, which reads 1.6 MB whether a megabyte is
    // 1,000,000 bytes or 1,048,576 (1.64 or 1.56).
    write_test_file(saves / "card_a.raw", std::string(1000 * 1024, 'd'));
    ASSERT_TRUE(back_up("before the game started", 1798848000 + 3600).made);
    EXPECT_EQ(save_backups_summary(list_save_backups(wide_path(backups))),
              "2, the newest made 2027-01-02 01:00 UTC before the game started, 1.6 MB in all");
}

TEST_F(SaveBackups, TheKeptRulesApplyAfterEachBackup) {
    // Each turn writes different text, so each call makes a backup, and the old ones are dropped
    // inside back_up_saves itself, as nothing else is called. With ten kept of i = 0 to 13, those
    // of 0 to 3 go and now + 4 is the oldest left.
    for (int i = 0; i < 14; ++i) {  // fourteen changes within a minute
        write_test_file(saves / "card_a.raw", "card " + std::to_string(i));
        ASSERT_TRUE(back_up("before the game started", now + i).made) << i;
    }
    std::vector<SaveBackup> listed = list_save_backups(wide_path(backups));
    ASSERT_EQ(listed.size(), 10u);  // the newest ten; the day's newest is one of them
    EXPECT_EQ(listed.front().manifest.made_at, now + 13);
    EXPECT_EQ(listed.back().manifest.made_at, now + 4);
}

TEST(SaveBackupManifest, ReadBackAsWrittenAndNothingElse) {
    BackupManifest m;
    m.made_at = 1800000000;
    m.why = "before the update to 1.5.0";
    m.launcher_version = "1.0.0";
    m.files = {{L"card_a.raw", 524288, std::string(64, 'a')}, {L"sub [x]\\\u00e9t\u00e9.ini", 3, std::string(64, 'b')}};
    BackupManifest back;
    ASSERT_TRUE(read_manifest(manifest_text(m), &back));
    EXPECT_EQ(back.made_at, m.made_at);
    EXPECT_EQ(back.why, m.why);
    EXPECT_TRUE(same_saves(back.files, m.files));
    const char* bad[] = {
        "", "Zarvel Brimlet save backup\r\nmade x\r\nwhy a\r\nlauncher 1\r\nend\r\n",
        "Zarvel Brimlet save backup\r\nmade 1\r\nwhy a\r\nlauncher 1\r\nfile 3 abc ..\\x\r\nend\r\n",
        "Zarvel Brimlet save backup\r\nmade 1\r\nwhy a\r\nlauncher 1\r\n",  // no end: cut short
    };
    // The bad texts are an empty one, a time that is no number, a short hash with a path climbing
    // out by "..", and one without its end line. The end line is what shows that a manifest was
    // written to its last line.
    for (const char* text : bad)
        EXPECT_FALSE(read_manifest(text, &back)) << text;
}

TEST(MemoryCard, SoundSizesAreWholeBlocksFromTheSmallestCardToTheLargest) {
    // 524,288 is accepted and one byte more is not, as it is no whole number of blocks. 1.5 MB is
    // accepted, so the size need not be a power of two; 8,192 and 32 MB fall below and above the
    // bounds.
    const std::pair<uint64_t, bool> cases[] = {
        {0, false},          {100, false},      {8192, false},  {512 * 1024, true}, {512 * 1024 + 1, false},
        {2 * 1024 * 1024, true}, {1536 * 1024, true}, {16 * 1024 * 1024, true}, {32 * 1024 * 1024, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(card_size_is_sound(c.first), c.second) << c.first;
}
