#include "ui/shell_actions.h"

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

void open_in_shell(const std::wstring& path_or_address) {
    ShellExecuteW(nullptr, L"open", path_or_address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool pick_disc_image(std::wstring* path) {
    wchar_t buffer[260] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = L"GameCube disc image (*.iso;*.gcm)\0*.iso;*.gcm\0All files (*.*)\0*.*\0";
    dialog.lpstrFile = buffer;
    dialog.nMaxFile = 260;
    dialog.lpstrTitle = L"Select your Zarvel Brimlet (USA) disc image (K4WM2T)";
    dialog.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&dialog) || buffer[0] == 0)
        return false;
    *path = buffer;
    return true;
}

void post_quit() { PostQuitMessage(0); }
