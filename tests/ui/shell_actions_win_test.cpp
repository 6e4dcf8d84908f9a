// The file picker's record as the launcher fills it, with a stand-in for the
// system dialog: a chosen path of any length Windows allows comes back whole,
// through folders with spaces and non-ASCII names.
#include <gtest/gtest.h>

#include <string>

#include "ui/shell_actions_win32.h"

namespace {

std::wstring g_answer;       // what the stand-in "user" picks; empty: Cancel
OPENFILENAMEW g_seen = {};   // the record the dialog was given

BOOL WINAPI stand_in_dialog(OPENFILENAMEW* record) {
    g_seen = *record;
    if (g_answer.empty())
        return FALSE;
    // As the system dialog does: the path and its end, within nMaxFile.
    if (g_answer.size() + 1 > record->nMaxFile) {
        record->lpstrFile[0] = L'\0';
        return FALSE;  // FNERR_BUFFERTOOSMALL, which the user sees as a cancel
    }
    g_answer.copy(record->lpstrFile, g_answer.size());
    record->lpstrFile[g_answer.size()] = L'\0';
    return TRUE;
}

// A path of about `length` characters under C:\ through non-ASCII folders.
std::wstring long_path_of(size_t length) {
    std::wstring path = L"C:\\discs";
    for (int i = 0; path.size() < length - 40; ++i)
        path += L"\\d\u00e9p\u00f4t " + std::to_wstring(i) + L" \u65e5\u672c";
    return path + L"\\Zarvel Brimlet \u00e9dition.iso";
}

}  // namespace

TEST(FileDialog, PathsOfAnyLengthComeBackWhole) {
    for (size_t length : {size_t(40), size_t(300), size_t(32000)}) {
        g_answer = long_path_of(length);
        std::wstring picked;
        EXPECT_TRUE(pick_file_through(FileKind::disc, &picked, stand_in_dialog)) << length;
        EXPECT_EQ(picked, g_answer) << length;
    }
    // The record: room for the longest path Windows has, the disc filter.
    EXPECT_GE(g_seen.nMaxFile, 32768u);
    EXPECT_EQ(std::wstring(g_seen.lpstrFilter), L"GameCube disc image (*.iso;*.gcm)");
    EXPECT_TRUE(g_seen.Flags & OFN_FILEMUSTEXIST);
    EXPECT_TRUE(g_seen.Flags & OFN_NOCHANGEDIR);
}

TEST(FileDialog, CancelLeavesThePathAsItWas) {
    g_answer.clear();
    std::wstring picked = L"C:\\before.iso";
    EXPECT_FALSE(pick_file_through(FileKind::picture, &picked, stand_in_dialog));
    EXPECT_EQ(picked, L"C:\\before.iso");
    EXPECT_EQ(std::wstring(g_seen.lpstrFilter), L"Pictures (*.png;*.jpg;*.jpeg;*.ico;*.bmp)");
}
