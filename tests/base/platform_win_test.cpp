// The Windows platform layer on real files: reading, replacing writes,
// listing, existence, the UTF-8/UTF-16 conversions.
#include <gtest/gtest.h>

#include "tests/helpers/disc_fixture.h"

#include "search/file_search.h"

#include <algorithm>

#include "disc/disc_check.h"

#include "base/paths.h"
#include "base/platform.h"
#include "state/disc_choice.h"
#include "tests/helpers/temp_folder.h"

namespace {
// "été" and two CJK characters, and one character outside the BMP.
const std::wstring wide_name = L"\u00e9t\u00e9 \u6587\u5b57 \U0001F600";
// The same text as `wide_name`, byte for byte, so the two must be changed together. It covers
// sequences of two, three and four bytes; the last character takes two UTF-16 units on Windows.
const std::string utf8_name = "\xC3\xA9t\xC3\xA9 \xE6\x96\x87\xE5\xAD\x97 \xF0\x9F\x98\x80";
}  // namespace

TEST(Platform, Utf8AndUtf16RoundTrip) {
    // Each direction is compared with a fixed spelling, as a plain round trip would let two
    // matching mistakes cancel out.
    EXPECT_EQ(utf8_to_utf16(utf8_name), wide_name);
    EXPECT_EQ(utf16_to_utf8(wide_name), utf8_name);
    EXPECT_EQ(utf8_to_utf16(""), L"");
    EXPECT_EQ(utf16_to_utf8(L""), "");
}

TEST(Platform, ReadWholeFileAndMissingFile) {
    TempFolder folder;
    std::string bytes;
    // Every byte value occurs, CR, LF and 0x1A among them, which a text-mode read or write would
    // alter.
    for (int i = 0; i < 10000; ++i)  // several 4096-byte chunks, with NULs
        bytes += (char)(i % 256);
    ASSERT_TRUE(write_file_replacing(folder / L"data.bin", bytes));
    EXPECT_EQ(read_whole_file(folder / L"data.bin"), bytes);
    // The result is the same as for an empty file, so callers cannot tell the two apart from the
    // text alone.
    EXPECT_EQ(read_whole_file(folder / L"missing.bin"), "");
    EXPECT_EQ(read_whole_file(folder.path), "");  // a folder reads as empty
}

TEST(Platform, WriteReplacesWholeAndLeavesNoTemporaryFile) {
    TempFolder folder;
    std::wstring file = folder / (wide_name + L".ini");
    // The first text is the longer one: a write over it without truncation would leave its tail
    // behind "new\n".
    ASSERT_TRUE(write_file_replacing(file, "old text that is longer\n"));
    ASSERT_TRUE(write_file_replacing(file, "new\n"));
    EXPECT_EQ(read_whole_file(file), "new\n");
    auto entries = list_folder(folder / L"*");
    int files = 0;
    // Folder entries are skipped, so "." and ".." would not count. Exactly one file means that no
    // temporary file stayed beside the target.
    for (const FolderEntry& entry : entries)
        if (!entry.is_folder)
            ++files;
    EXPECT_EQ(files, 1);
}

TEST(Platform, FailedWriteKeepsTheOldFile) {
    TempFolder folder;
    std::wstring file = folder / L"settings.ini";
    ASSERT_TRUE(write_file_replacing(file, "fov=90\n"));
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(write_file_replacing(file, "fov=120\n"));
    // Must be undone before the next step, or the second refusal could come from the attribute and
    // not from the open handle.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read_whole_file(file), "fov=90\n");
    // A file another program holds open without sharing.
    HANDLE lock = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(write_file_replacing(file, "fov=121\n"));
    // The handle shares nothing, so the file has to be let go before it can be read back.
    CloseHandle(lock);
    EXPECT_EQ(read_whole_file(file), "fov=90\n");
    // A folder in the file's place, and a target whose folder does not exist.
    create_folder(folder / L"taken.ini");
    EXPECT_FALSE(write_file_replacing(folder / L"taken.ini", "x"));
    EXPECT_TRUE(folder_exists(folder / L"taken.ini"));
    EXPECT_FALSE(write_file_replacing(folder / L"no\\such\\folder.ini", "x"));
}

// The package's stream replaces what was there, whole; a file another
// program holds open is refused and kept.
TEST(Platform, WriteStreamReplacesAnOldFileOrIsRefused) {
    TempFolder folder;
    std::wstring file = folder / (wide_name + L" update.zip.download");
    auto stream_in = [&](const std::string& text) {
        WriteStream* stream = open_write_stream(file);
        if (!stream)
            return false;
        bool written = write_stream(stream, text.data(), text.size());
        // The close stands first so that it runs even after a failed write; the other way round,
        // && would skip it and leave the stream open. Success needs both.
        return close_write_stream(stream) && written;
    };
    ASSERT_TRUE(stream_in("a first package, longer than the second"));
    EXPECT_EQ(read_whole_file(file), "a first package, longer than the second");
    ASSERT_TRUE(stream_in("second"));
    EXPECT_EQ(read_whole_file(file), "second");

    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The refusal has to come without harming the old content, which is read back once the handle
    // is closed.
    EXPECT_FALSE(stream_in("fourth"));
    CloseHandle(held);
    EXPECT_EQ(read_whole_file(file), "second");
}

TEST(Platform, ExistenceListingAndFolders) {
    TempFolder folder;
    create_folder(folder / L"mods");
    create_folder(folder / (L"mods\\" + wide_name));
    write_file_replacing(folder / L"mods\\file.txt", "x");
    EXPECT_TRUE(path_exists(folder / L"mods"));
    EXPECT_TRUE(folder_exists(folder / L"mods"));
    EXPECT_TRUE(path_exists(folder / L"mods\\file.txt"));
    EXPECT_FALSE(folder_exists(folder / L"mods\\file.txt"));
    EXPECT_FALSE(path_exists(folder / L"nothing"));
    bool found_folder = false, found_file = false;
    for (const FolderEntry& entry : list_folder(folder / L"mods\\*")) {
        // The flag takes the entry's kind, not just true, so an entry listed under the right name
        // but as a file would still fail the test.
        if (entry.name == wide_name)
            found_folder = entry.is_folder;
        if (entry.name == L"file.txt")
            found_file = !entry.is_folder;
    }
    EXPECT_TRUE(found_folder);
    EXPECT_TRUE(found_file);
    EXPECT_TRUE(list_folder(folder / L"none\\*").empty());
    delete_file(folder / L"mods\\file.txt");
    EXPECT_FALSE(path_exists(folder / L"mods\\file.txt"));
}

TEST(Platform, RootPathJoinsBelowThePortFolder) {
    TempFolder folder;
    // Nothing here calls set_port_folder(), so the test relies on TempFolder having made its own
    // path the port folder.
    EXPECT_EQ(root_path(L"saves\\settings.ini"), folder.path + L"\\saves\\settings.ini");
}

TEST(Platform, EnvironmentLookup) {
    // Sets the variable in the process environment and, through _putenv, in the C runtime's own
    // copy, which SetEnvironmentVariableA does not update. The lookups then find it whichever of
    // the two they read.
    SetEnvironmentVariableA("ZB_TEST_VARIABLE", "value");
    _putenv("ZB_TEST_VARIABLE=value");
    std::string value;
    EXPECT_TRUE(get_env("ZB_TEST_VARIABLE", &value));
    EXPECT_EQ(value, "value");
    EXPECT_FALSE(get_env("ZB_TEST_VARIABLE_ABSENT", &value));
    std::wstring wide;
    EXPECT_TRUE(get_env_wide(L"ZB_TEST_VARIABLE", &wide));
    EXPECT_EQ(wide, L"value");
}

// The tests' own clean-up: a tree with paths over 260 characters and a
// read-only file goes, and nothing beside it does.
TEST(TestFolders, RemovalTakesLongPathsAndReadOnlyFilesAndNothingElse) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // The process id keeps test runs at the same time from sharing this file.
    std::wstring beside = std::wstring(base) + L"zb_beside_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    ASSERT_TRUE(write_file_replacing(beside, "stays"));
    std::wstring removed;
    {
        TempFolder folder;
        // Kept outside the block, since the folder object is gone by the time its removal is
        // checked.
        removed = folder.path;
        std::wstring deep = L"\\\\?\\" + folder.path;
        for (int level = 0; level < 5; ++level) {
            // Each level adds 65 characters: a backslash, 60 letters, a blank and three more. Five
            // levels make 325, which passes 300 however short the temporary path is.
            deep += L"\\" + std::wstring(60, (wchar_t)(L'a' + level)) + L" \u00e9t\u00e9";
            ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << level;
        }
        ASSERT_GT(deep.size(), 300u);
        HANDLE file = CreateFileW((deep + L"\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        ASSERT_TRUE(write_file_replacing(folder / L"read only.txt", "x"));
        // DeleteFileW refuses a read-only file, so the removal cannot succeed by deleting alone.
        // The folder object goes out of scope right after this, which starts the clean-up under
        // test.
        ASSERT_TRUE(SetFileAttributesW((folder / L"read only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    }
    EXPECT_EQ(GetFileAttributesW((L"\\\\?\\" + removed).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(read_whole_file(beside), "stays");
    DeleteFileW(beside.c_str());
}

TEST(Platform, FilesPastTwoHundredSixtyCharactersThroughEveryCall) {
    TempFolder temp;
    std::wstring folder = temp.path;
    // Goes down one folder at a time, as each needs its parent, and checks each one, so a failure
    // shows the path length at which it began.
    for (int i = 0; folder.size() < 300; ++i) {
        folder += L"\\d\xE9p\xF4t " + std::to_wstring(i) + L" \x65E5\x672C";
        create_folder(folder);
        ASSERT_TRUE(folder_exists(folder)) << folder.size();
    }
    // The literal is split after \xE9 because "d" is a hex digit and would otherwise be read as
    // part of the escape.
    std::wstring disc = folder + L"\\Zarvel Brimlet \xE9" L"dition.iso";
    ASSERT_GE(disc.size(), 300u);
    std::string header = gamecube_image();
    ASSERT_TRUE(write_file_replacing(disc, header));
    EXPECT_TRUE(path_exists(disc));
    uint64_t size = 0;
    EXPECT_TRUE(file_size(disc, &size));
    EXPECT_EQ(size, header.size());
    EXPECT_EQ(read_whole_file(disc), header);
    std::vector<FolderEntry> listed = list_folder(folder + L"\\*");
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const FolderEntry& e) {
        return e.name == L"Zarvel Brimlet \xE9" L"dition.iso";
    }));

    // The finder's search finds it there and keeps its whole path, and its identity is known.
    FileSearch search;
    // The search starts at the short temporary folder, so it has to walk past the 260-character
    // mark by itself.
    search_files(&search, FinderKind::disc, {{temp.path, 40}}, {}, SearchLimits());
    ASSERT_EQ(search.found.size(), 1u);
    EXPECT_EQ(search.found[0].path, disc);
    EXPECT_TRUE(search.found[0].good);
    EXPECT_EQ(search.found[0].size, header.size());
    std::string identity;
    EXPECT_TRUE(file_identity(disc, &identity));

    // The disc check reads it; a missing file there is unreadable, not a wrong disc.
    choose_disc_image(disc);
    // The check's result is read from g_state, so it must have finished first; ASSERT stops the
    // test here rather than compare a status that is not final.
    ASSERT_TRUE(wait_for_disc_looks(30));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::fine) << g_state.disc_check.line;
    choose_disc_image(folder + L"\\gone.iso");
    ASSERT_TRUE(wait_for_disc_looks(30));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::unreadable);
    // Open elsewhere for writing (an emulator, a copy in progress): still read.
    HANDLE writer = CreateFileW((L"\\\\?\\" + disc).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // The writer's handle is still open, so this read succeeds only if the reader's own open
    // allows sharing for writing; otherwise Windows reports a sharing violation.
    choose_disc_image(disc);
    ASSERT_TRUE(wait_for_disc_looks(30));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::fine) << g_state.disc_check.line;
    // The handle was opened without FILE_SHARE_DELETE, so the move below would be refused while it
    // is open.
    CloseHandle(writer);

    ASSERT_TRUE(move_file_replacing(disc, folder + L"\\moved.iso"));
    delete_file(folder + L"\\moved.iso");
    EXPECT_FALSE(path_exists(folder + L"\\moved.iso"));
    // g_state outlives the test, and the chosen path lies in a folder that is about to be removed.
    g_state.disc_image_path.clear();
    g_state.disc_check = DiscCheck();
}
