#include "pads/pad_libraries.h"

#include <windows.h>

void keep_pad_libraries_loaded() {
    // The names SDL tries, newest first; only those it loaded are pinned.
    static const wchar_t* const names[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"};
    for (const wchar_t* name : names) {
        HMODULE module = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module);
    }
}
