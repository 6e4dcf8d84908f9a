// A fresh folder under the system's temporary folder, removed afterwards.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "core/launcher_state.h"

struct TempFolder {
    std::wstring path;
    std::wstring saved_root;
    TempFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        static int counter = 0;
        path = std::wstring(base) + L"zb_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
               std::to_wstring(++counter);
        remove_tree();  // Wine reuses process ids: a killed run may have left this one
        CreateDirectoryW(path.c_str(), nullptr);
        // Modules name every file below root_dir; tests point it here.
        saved_root = g_state.root_dir;
        g_state.root_dir = path;
    }
    ~TempFolder() {
        g_state.root_dir = saved_root;
        remove_tree();
    }
    void remove_tree() {
        // SHFileOperation needs a double-NUL-terminated list.
        std::wstring from = path + L'\0';
        SHFILEOPSTRUCTW operation = {};
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = FOF_NO_UI;
        SHFileOperationW(&operation);
    }
    std::wstring operator/(const std::wstring& relative) const { return path + L"\\" + relative; }
};
