// Folder search, version line, mode by name, start page, screenshot timing.
#include <gtest/gtest.h>

#include <set>

#include "app/automation.h"
#include "base/paths.h"
#include "base/text.h"
#include "state/startup_rules.h"

// Checks the launcher's start-up rules with tables of inputs and expected results, without opening
// a window or starting a process. The folder search gets its file lookups as a function, so a set
// of paths can stand for the disk. The other rules turn text, numbers and flags into a version, a
// mode, a page, a path or a yes or no, and their rows sit mostly at the borders where an answer
// changes.
TEST(FindRootDir, FirstFolderUpwardsWithTheSetupScript) {
    struct Case {
        std::wstring exe;
        std::set<std::wstring> existing;
        std::wstring expected;
    };
    // In the last row the name has no separator, so there is no folder to cut off and it comes
    // back whole.
    const Case cases[] = {
        // two folders below the port folder
        {L"D:\\Port\\build\\launcher\\l.exe", {L"D:\\Port\\setup\\setup.ps1"}, L"D:\\Port"},
        // the exe's own folder wins; parents are not looked at
        {L"D:\\Port\\sub\\l.exe", {L"D:\\Port\\sub\\setup\\setup.ps1", L"D:\\Port\\setup\\setup.ps1"}, L"D:\\Port\\sub"},
        // none anywhere: the exe's folder
        {L"D:\\Port\\build\\l.exe", {}, L"D:\\Port\\build"},
        // forward slashes count as separators too
        {L"D:/Port/build/l.exe", {L"D:/Port\\setup\\setup.ps1"}, L"D:/Port"},
        {L"l.exe", {}, L"l.exe"},
    };
    for (const Case& c : cases) {
        // Paths are compared exactly as text, so the rows also fix how the search joins them:
        // D:/Port keeps its slash and gets \\setup\\setup.ps1 added.
        auto exists = [&](const std::wstring& path) { return c.existing.count(path) > 0; };
        EXPECT_EQ(find_root_dir(c.exe, exists), c.expected);
    }
}

// Both kinds of line end are cut off, but trailing spaces stay part of the version.
TEST(VersionFromText, FirstLineUntrimmed) {
    EXPECT_EQ(version_from_text("1.4.2\r\nnotes"), "1.4.2");
    EXPECT_EQ(version_from_text("1.4.2\nnotes"), "1.4.2");
    EXPECT_EQ(version_from_text("1.4.2  "), "1.4.2  ");
    EXPECT_EQ(version_from_text(""), "");
}

// A name holding both words gives Switch, since that word is looked for first. file_name_of
// accepts either separator and cuts at the last one.
TEST(ModeFromName, SwitchBeforeAndroidAnyCase) {
    EXPECT_EQ(mode_from_name("ZarvelBrimlet-Switch-Setup.exe"), SwitchInstaller);
    EXPECT_EQ(mode_from_name("ZB-ANDROID.exe"), AndroidInstaller);
    EXPECT_EQ(mode_from_name("android-and-switch.exe"), SwitchInstaller);
    EXPECT_EQ(mode_from_name("ZarvelBrimletLauncher.exe"), Launcher);
    EXPECT_EQ(mode_from_name("pc"), Launcher);
    EXPECT_EQ(file_name_of("C:\\a/b\\Switch.exe"), "Switch.exe");
    EXPECT_EQ(file_name_of("plain.exe"), "plain.exe");
}

// Pages run from 0 to 6. Text without a leading number gives 0, " 3x" gives 3, and a number too
// large for an int must still end at 6.
TEST(PageFromText, AtoiThenClamp) {
    const std::pair<const char*, int> cases[] = {
        {"9", 6}, {"-2", 0}, {"letters", 0}, {"4", 4}, {"", 0}, {" 3x", 3}, {"99999999999999999999", 6}};
    for (const auto& c : cases)
        EXPECT_EQ((int)page_from_text(c.first), c.second) << c.first;
}

// The ending is added after .exe and does not replace it.
TEST(OldExePath, AppendsToTheWholeName) { EXPECT_EQ(old_exe_path(L"C:\\p\\x.exe"), L"C:\\p\\x.exe.old"); }

// From frame 20 both flags are needed; from frame 600 neither is, so a check that never finishes
// cannot hold the screenshot back forever.
TEST(ScreenshotDue, FromFrame20WhenTheCheckIsDoneAndTheBannerInOrAtFrame600) {
    const struct {
        int32_t frame;
        bool check_done, banner_settled, due;
    } cases[] = {
        {19, true, true, false}, {20, true, true, true},   {20, false, true, false},
        {20, true, false, false}, {599, false, false, false}, {600, false, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenshot_due(c.frame, c.check_done, c.banner_settled), c.due)
            << c.frame << " " << c.check_done << " " << c.banner_settled;
}

TEST(ExtendedLengthPath, OnlyLongAbsolutePathsGetThePrefix) {
    // 3 + 250 + 9 characters make 262 for the plain drive path.
    const std::wstring folder(250, L'f');  // with "C:\" and a file name, past 260
    const struct {
        std::wstring path;
        std::wstring expected;
    } cases[] = {
        {L"C:\\short\\disc.iso", L"C:\\short\\disc.iso"},
        {L"C:\\" + folder + L"\\disc.iso", L"\\\\?\\C:\\" + folder + L"\\disc.iso"},
        {L"d:/" + folder + L"/./x/../disc.iso", L"\\\\?\\d:\\" + folder + L"\\disc.iso"},
        {L"C:\\" + folder + L"\\\xE9t\xE9 \x65E5\\disc.iso", L"\\\\?\\C:\\" + folder + L"\\\xE9t\xE9 \x65E5\\disc.iso"},
        {L"\\\\server\\share\\" + folder + L"\\disc.iso", L"\\\\?\\UNC\\server\\share\\" + folder + L"\\disc.iso"},
        {L"\\\\?\\C:\\" + folder + L"\\disc.iso", L"\\\\?\\C:\\" + folder + L"\\disc.iso"},
        {folder + L"\\relative\\disc.iso", folder + L"\\relative\\disc.iso"},
        {L"\\\\server-only-" + folder, L"\\\\server-only-" + folder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extended_length_path(c.path), c.expected) << c.path.size();
    // 3 + 245 is exactly the given limit of 248, so reaching the limit is already enough for the
    // prefix.
    EXPECT_EQ(extended_length_path(L"C:\\" + std::wstring(245, L'g'), 248), L"\\\\?\\C:\\" + std::wstring(245, L'g'));
}

// The list is split at commas and whole items are compared: neither "ban" nor "banners" leaves out
// "banner", as a plain substring search might.
TEST(BenchLeavesOut, WholeNamesOfTheListOnly) {
    const struct {
        const char* list;
        const char* part;
        bool left_out;
    } cases[] = {
        {"banner", "banner", true},
        {"cjk_font,banner", "banner", true},
        {"banner,cjk_font", "cjk_font", true},
        {"banner,,controllers", "controllers", true},
        {"", "banner", false},
        {"banners", "banner", false},
        {"ban", "banner", false},
        {"cjk_font,", "", true},  // an empty item is an empty name, never another part
        {"cjk_font", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bench_leaves_out(c.list, c.part), c.left_out) << c.list << " / " << c.part;
}
