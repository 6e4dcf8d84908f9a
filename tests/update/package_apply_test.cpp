// The launcher's own apply: a checked package laid over a port folder file
// by file, the replaced files kept; a failure at any write puts the folder
// back byte for byte; going back lays the kept version back byte for byte.
// A port folder with a blank, non-ASCII letters and [ ].
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "archive/zip_writer.h"
#include "base/platform.h"
#include "hashes/sha256.h"
#include "tests/helpers/test_files.h"
#include "tests/helpers/test_folder.h"
#include "update/package_apply.h"

namespace {

namespace fs = std::filesystem;


// Every file below the port folder but build\ (the launcher's own work).
std::map<std::string, std::string> files_of(const fs::path& port) {
    // Folders are listed too, as "(folder)", so an empty folder left behind shows up as a
    // difference between two listings.
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(port); it != fs::recursive_directory_iterator(); ++it) {
        std::string relative = fs::relative(it->path(), port).generic_string();
        if (relative == "build") {
            // Needed besides the continue, which skips only this entry: the iterator would still
            // go down into build.
            it.disable_recursion_pending();
            continue;
        }
        // Short texts as they are, longer ones by their digest (a difference stays readable).
        std::string bytes = it->is_directory() ? "(folder)" : read_whole_file(utf8_to_utf16(it->path().string()));
        files[relative] = bytes.size() > 64 ? "sha256 " + sha256_of(bytes) : bytes;
    }
    return files;
}

struct PackageApply : testing::Test {
    fs::path port = fresh_test_folder("zb port [\xC3\xA9t\xC3\xA9] \xE6\x97\xA5");
    // Built from port, so it must stay declared after it: members are initialised in the order
    // they are declared.
    ApplyPlaces places{utf8_to_utf16(port.string()), utf8_to_utf16((port / "ZarvelBrimletLauncher.exe").string())};
    std::vector<std::string> log;
    std::string zip;
    std::vector<ZipItem> items;
    // Reads zip as it is at the time of the call, so after package() the same reader serves the
    // new archive. An offset past the end fails, while a count past the end gives fewer bytes, as
    // substr cuts it short.
    ReadAt read_at = [this](uint64_t offset, size_t count, std::string* bytes) {
        if (offset > zip.size())
            return false;
        *bytes = zip.substr((size_t)offset, count);
        return true;
    };
    void SetUp() override {
        write_test_file(port / "ZarvelBrimletLauncher.exe", "MZ the running 1.4.2 launcher");
        write_test_file(port / "setup" / "setup.ps1", "# 1.4.2's setup");
        write_test_file(port / "README.txt", "1.4.2");
        // This file and the mod below are in no package, so an update must leave them as they are.
        write_test_file(port / "saves" / "card_a.raw", std::string(8192, 'c'));
        write_test_file(port / "mods" / "my mod [1]" / "mod.ini", "mine");
        package({{"Zarvel Brimlet v1.5.0/ZarvelBrimletLauncher.exe", "MZ the 1.5.0 launcher"},
                 {"Zarvel Brimlet v1.5.0/setup/setup.ps1", "# 1.5.0's setup"},
                 {"Zarvel Brimlet v1.5.0/README.txt", "1.5.0"},
                 {"Zarvel Brimlet v1.5.0/tools [x]/caf\xC3\xA9.dll", std::string(300000, 'd')},
                 {"Zarvel Brimlet v1.5.0/tools [x]/deeper/more.txt", "more"},
                 {"__MACOSX/Zarvel Brimlet v1.5.0/._README.txt", "forks"},
                 {"Read me first.txt", "beside the top folder"}});
    }
    void TearDown() override {
        // The write to fail is set outside the fixture and would otherwise carry over into the
        // next test.
        fail_apply_at_write(0);
        fs::remove_all(port);
    }
    void package(const std::vector<ZipInput>& inputs) {
        // zip and items change together: apply() takes the entries from items and their data from
        // zip.
        zip = zip_archive(inputs, 1800000000);
        ASSERT_TRUE(read_checked_zip(zip.size(), read_at, &items));
    }
    // The version passed here is the one being replaced; it comes back as kept.version and in the
    // lines logged when going back. The log only grows, so a test clears it before a second run.
    ApplyOutcome apply() {
        return apply_package(places, items, read_at, "1.4.2", [this](const std::string& line) { log.push_back(line); });
    }
};

}  // namespace

TEST_F(PackageApply, ThePackageIsLaidOverTheFolderAndWhatItReplacedIsKept) {
    std::map<std::string, std::string> before = files_of(port);
    ApplyOutcome outcome = apply();
    ASSERT_TRUE(outcome.done) << outcome.failure;
    EXPECT_EQ(log, (std::vector<std::string>{"Unpacking the update...", "Copying the new files...", "Updated."}));
    std::map<std::string, std::string> after = files_of(port);
    EXPECT_EQ(after["ZarvelBrimletLauncher.exe"], "MZ the 1.5.0 launcher");
    EXPECT_EQ(after["ZarvelBrimletLauncher.exe.old"], "MZ the running 1.4.2 launcher") << "renamed out of the way";
    EXPECT_EQ(after["setup/setup.ps1"], "# 1.5.0's setup");
    EXPECT_EQ(after["tools [x]/caf\xC3\xA9.dll"], "sha256 " + sha256_of(std::string(300000, 'd')));
    EXPECT_EQ(after["saves/card_a.raw"], before["saves/card_a.raw"]);
    EXPECT_EQ(after["mods/my mod [1]/mod.ini"], "mine");
    EXPECT_FALSE(after.count("Read me first.txt")) << "beside the top folder: not the port's";
    EXPECT_FALSE(after.count("__MACOSX"));
    EXPECT_FALSE(fs::exists(port / "build" / "update" / "unpacked"));

    PreviousVersion kept;
    ASSERT_TRUE(kept_previous_version(places, &kept));
    EXPECT_EQ(kept.version, "1.4.2");
    // The exe, setup.ps1 and README.txt were there before and count as replaced. The two files
    // under "tools [x]" are new, so going back has to delete them rather than restore anything.
    ASSERT_EQ(kept.replaced.size(), 3u);
    EXPECT_EQ(kept.added, (std::vector<std::wstring>{L"tools [x]\\caf\u00e9.dll", L"tools [x]\\deeper\\more.txt"}));
    EXPECT_EQ(read_whole_file(previous_folder(places) + L"\\files\\setup\\setup.ps1"), "# 1.4.2's setup");
    // The old exe is held twice, here and as ".old" beside the new one. Going back needs this
    // copy, since the ".old" is deleted at the next start.
    EXPECT_EQ(read_whole_file(previous_folder(places) + L"\\files\\ZarvelBrimletLauncher.exe"),
              "MZ the running 1.4.2 launcher");

    // Going back gives the folder as it was, byte for byte (the exe's ".old"
    // aside, deleted at the next start), and uses the kept version up.
    log.clear();
    ApplyOutcome back = go_back_to_previous(places, [this](const std::string& line) { log.push_back(line); });
    ASSERT_TRUE(back.done) << back.failure;
    std::map<std::string, std::string> gone_back = files_of(port);
    // Going back renames the running exe as well, so ".old" now holds 1.5.0 in place of 1.4.2.
    EXPECT_EQ(gone_back["ZarvelBrimletLauncher.exe.old"], "MZ the 1.5.0 launcher");
    gone_back.erase("ZarvelBrimletLauncher.exe.old");
    // As folders are listed too, this also proves that "tools [x]" and "deeper" are gone, not
    // merely emptied.
    EXPECT_EQ(gone_back, before);
    EXPECT_EQ(log, (std::vector<std::string>{"Going back to 1.4.2...", "Went back to 1.4.2."}));
    // With the kept version used up, a second step back has nothing to start from.
    EXPECT_FALSE(kept_previous_version(places, &kept));
}

TEST_F(PackageApply, AFailureAtAnyWriteLeavesTheFolderByteForByteAsItWas) {
    // A first update kept 1.4.1: a failed one must leave that kept version too.
    std::map<std::string, std::string> before = files_of(port);
    // The package lays down five files, and n runs from 1 to 5. The folder is not rebuilt between
    // rounds, so anything one round left behind would also upset the next.
    for (int n = 1; n <= 5; ++n) {
        fail_apply_at_write(n);
        ApplyOutcome outcome = apply();
        EXPECT_FALSE(outcome.done) << "write " << n;
        EXPECT_NE(outcome.failure.find("Copying failed: "), std::string::npos) << outcome.failure;
        EXPECT_NE(outcome.failure.find("could not be written"), std::string::npos) << outcome.failure;
        EXPECT_NE(outcome.failure.find("every file was put back as it was"), std::string::npos);
        EXPECT_EQ(files_of(port), before) << "write " << n;
        // files_of skips build, so the work folders there need checks of their own.
        EXPECT_FALSE(fs::exists(port / "build" / "update" / "unpacked"));
        EXPECT_FALSE(fs::exists(port / "build" / "update" / "previous"));
    }
    // With the failure switched off the same package goes in, so the rounds above failed through
    // the switch and not through the package.
    fail_apply_at_write(0);
    EXPECT_TRUE(apply().done);
}

TEST_F(PackageApply, WhatCannotBeTrustedIsRefusedBeforeAnythingChanges) {
    std::map<std::string, std::string> before = files_of(port);
    package({{"Zarvel Brimlet v1.5.0/setup/setup.ps1", "# 1.5.0"},
             {"Zarvel Brimlet v1.5.0/ZarvelBrimletLauncher.exe.old", "a file the next start would delete"}});
    ApplyOutcome outcome = apply();
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.failure, "The package holds ZarvelBrimletLauncher.exe.old, the name of the running launcher's "
                               "backup: nothing was unpacked.");
    // Not even the "Unpacking the update..." line was logged, so the refusal comes before any work
    // starts.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(files_of(port), before);

    // A kept version damaged since: going back refuses and changes nothing.
    package({{"Zarvel Brimlet v1.5.0/setup/setup.ps1", "# 1.5.0's setup"}});
    ASSERT_TRUE(apply().done);
    std::map<std::string, std::string> updated = files_of(port);
    // This changes a file under build, which files_of leaves out, so the listing taken just before
    // still holds for the comparison at the end.
    write_test_file(port / "build" / "update" / "previous" / "files" / "setup" / "setup.ps1", "changed");
    ApplyOutcome back = go_back_to_previous(places, [](const std::string&) {});
    EXPECT_FALSE(back.done);
    EXPECT_EQ(back.failure, "The kept setup\\setup.ps1 differs from its manifest: nothing was changed.");
    // The folder must still hold 1.5.0's setup: the kept files are compared with the manifest
    // before the first one is laid back.
    EXPECT_EQ(files_of(port), updated);
}
