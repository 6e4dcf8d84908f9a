/*
 * Carries out the pages' desktop requests with the Windows shell, the common dialogs and COM. The
 * pickers are modal: they return after the user has answered, and write the caller's path only
 * once something was picked. Dialogs and warnings take the calling thread's active window as
 * owner, so they block that window while open.
 */
#include "ui/shell_actions.h"

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <vector>

#include "ui/shell_actions_win32.h"

void open_in_shell(const std::wstring& path_or_address) {
    ShellExecuteW(nullptr, L"open", path_or_address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Pairs of label and pattern, each ended by a null; the literal's own terminator adds the second
// null that closes the list.
static const wchar_t* file_filter(FileKind kind) {
    switch (kind) {
    case FileKind::picture:
        return L"Pictures (*.png;*.jpg;*.jpeg;*.ico;*.bmp)\0*.png;*.jpg;*.jpeg;*.ico;*.bmp\0";
    case FileKind::prod_keys: return L"prod.keys\0*.keys\0All files (*.*)\0*.*\0";
    case FileKind::saves_zip: return L"Saves exports (*.zip)\0*.zip\0All files (*.*)\0*.*\0";
    default: return L"GameCube disc image (*.iso;*.gcm)\0*.iso;*.gcm\0All files (*.*)\0*.*\0";
    }
}

bool pick_file(FileKind kind, std::wstring* path) { return pick_file_through(kind, path, GetOpenFileNameW); }

// Takes the dialog function as a parameter, so the set-up and the handling of the answer can run
// without a real dialog.
bool pick_file_through(FileKind kind, std::wstring* path, ShowOpenDialog show) {
    // Long enough for any path the system allows (260 would turn a long one into a cancel).
    std::vector<wchar_t> buffer(32768, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = file_filter(kind);
    // Serves for input too: the leading null means no file name is suggested.
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = (DWORD)buffer.size();
    dialog.lpstrTitle = file_picker_title(kind);
    dialog.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!show(&dialog) || buffer[0] == 0)
        return false;
    *path = buffer.data();
    return true;
}

// COM must already be initialised on the calling thread.
bool pick_folder(const wchar_t* title, std::wstring* path) {
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog))))
        return false;
    bool picked = false;
    FILEOPENDIALOGOPTIONS options = 0;
    IShellItem* item = nullptr;
    // Stops at the first failure. Show also reports a cancel as a failure, so item stays null and
    // the result is false.
    if (SUCCEEDED(dialog->GetOptions(&options)) &&
        SUCCEEDED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM)) &&
        SUCCEEDED(dialog->SetTitle(title)) && SUCCEEDED(dialog->Show(GetActiveWindow())) &&
        SUCCEEDED(dialog->GetResult(&item))) {
        wchar_t* name = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name) {
            *path = name;
            picked = !path->empty();
            // The shell allocated the name and the caller frees it, after the copy above.
            CoTaskMemFree(name);
        }
        item->Release();
    }
    dialog->Release();
    return picked;
}

void warning_box(const wchar_t* text) { MessageBoxW(GetActiveWindow(), text, L"Zarvel Brimlet", MB_ICONWARNING); }

// The quit message goes to the calling thread's queue, so this belongs on the thread that runs the
// message loop.
void post_quit() { PostQuitMessage(0); }
