// A fresh folder under the system's temporary folder, removed afterwards.
#pragma once

#include <windows.h>

#include <string>

#include "base/paths.h"
#include "state/launcher_state.h"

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
        // Modules name every file below the port folder; tests point it here.
        saved_root = port_folder();
        set_port_folder(path);
    }
    ~TempFolder() {
        set_port_folder(saved_root);
        remove_tree();
    }
    // Our own walk, not SHFileOperation: Wine's failed on paths over 260
    // characters and then deleted far more than this folder. This one goes
    // through the \\?\ form (no length limit), clears read-only flags, never
    // follows a link out of the tree, and only ever works below `path`.
    void remove_tree() {
        if (path.find(L"\\zb_test_") == std::wstring::npos)
            return;
        remove_below(L"\\\\?\\" + path);
    }
    static void remove_below(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = found.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                std::wstring full = folder + L"\\" + name;
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                bool folder_entry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
                if (folder_entry && !link)
                    remove_below(full);
                else if (folder_entry)
                    RemoveDirectoryW(full.c_str());  // the link itself, not what it points to
                else
                    DeleteFileW(full.c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring operator/(const std::wstring& relative) const { return path + L"\\" + relative; }
};
