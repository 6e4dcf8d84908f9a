// SD card discovery on the drives of the Wine prefix. The drive test runs
// only when tests/e2e/test_sd_cards.py has made drives and says what to expect.
#include <gtest/gtest.h>

#include "base/platform.h"
#include "process/sd_cards.h"
#include "state/launcher_state.h"
#include "state/setup_run.h"
#include "tests/helpers/temp_folder.h"

namespace {
struct CleanSd {
    static void reset() {
        g_state.sd_root.clear();
        g_state.sd_candidates.clear();
        g_state.prod_keys_path.clear();
    }
    CleanSd() { reset(); }
    ~CleanSd() { reset(); }
};

std::string joined(const std::vector<std::wstring>& roots) {
    std::string text;
    for (const std::wstring& root : roots)
        text += (text.empty() ? "" : ",") + utf16_to_utf8(root);
    return text;
}
}  // namespace

TEST(SdCardDrives, TestDrivesAreFoundInLetterOrder) {
    std::string expected;
    if (!get_env("ZB_TEST_SD_EXPECT", &expected))
        GTEST_SKIP() << "run by tests/e2e/test_sd_cards.py with its drives";
    CleanSd clean;
    scan_sd_cards();
    EXPECT_EQ(joined(g_state.sd_candidates), expected);
    EXPECT_EQ(utf16_to_utf8(g_state.sd_root), expected.substr(0, expected.find(',')));
    // A root chosen by hand is never replaced by a scan.
    g_state.sd_root = L"G:\\backup";
    scan_sd_cards();
    EXPECT_EQ(g_state.sd_root, L"G:\\backup");
}

TEST(SdCards, KeysFileFromUserProfileAndTheFolderRule) {
    TempFolder home;
    CleanSd clean;
    wchar_t saved[1024];
    DWORD length = GetEnvironmentVariableW(L"USERPROFILE", saved, 1024);
    SetEnvironmentVariableW(L"USERPROFILE", home.path.c_str());
    scan_sd_cards();
    EXPECT_EQ(g_state.prod_keys_path, L"");  // no file yet
    create_folder(home / L".switch");
    write_file_replacing(home / L".switch\\prod.keys", "keys");
    scan_sd_cards();
    EXPECT_EQ(g_state.prod_keys_path, home / L".switch\\prod.keys");
    g_state.prod_keys_path = L"D:\\mine.keys";
    scan_sd_cards();
    EXPECT_EQ(g_state.prod_keys_path, L"D:\\mine.keys");  // a chosen path stays
    SetEnvironmentVariableW(L"USERPROFILE", std::wstring(saved, length).c_str());

    EXPECT_FALSE(is_sd_card_folder(home.path));
    create_folder(home / L"switch");
    EXPECT_TRUE(is_sd_card_folder(home.path));
    EXPECT_TRUE(is_sd_card_folder(home.path + L"\\"));  // as a drive root ("E:\\") comes from the picker
    write_file_replacing(home / L"card2", "");
    create_folder(home / L"card");
    write_file_replacing(home / L"card\\atmosphere", "a file counts too");
    EXPECT_TRUE(is_sd_card_folder(home / L"card"));
}
