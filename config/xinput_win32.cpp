// XInput, loaded at run time once: xinput1_4.dll, else xinput9_1_0.dll.
#include "config/input_capture.h"

#include <windows.h>
#include <xinput.h>

namespace {
using GetStateFunction = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
// Set before the loading, so a failed load is not repeated at every read.
bool xinput_tried = false;
GetStateFunction xinput_get_state = nullptr;
}  // namespace

bool xinput_read_pad(int index, PadReading* reading) {
    if (!xinput_tried) {
        xinput_tried = true;
        HMODULE library = LoadLibraryW(L"xinput1_4.dll");
        if (!library)
            library = LoadLibraryW(L"xinput9_1_0.dll");
        if (library)
            xinput_get_state = reinterpret_cast<GetStateFunction>(GetProcAddress(library, "XInputGetState"));
    }
    if (!xinput_get_state)
        return false;
    XINPUT_STATE state = {};
    // A nonzero result also stands for no controller at this index; *reading is then left as it
    // was.
    if (xinput_get_state((DWORD)index, &state) != 0)
        return false;
    // Buttons lie in bits 0..15, the left trigger in 16..23, the right in 24..31: A (0x1000) with
    // the left trigger held all the way gives 0x00FF1000.
    reading->word = (uint32_t)state.Gamepad.wButtons | ((uint32_t)state.Gamepad.bLeftTrigger << 16) |
                    ((uint32_t)state.Gamepad.bRightTrigger << 24);
    reading->stick_x = state.Gamepad.sThumbLX;
    reading->stick_y = state.Gamepad.sThumbLY;
    return true;
}

// Stays false until the first xinput_read_pad call has tried the loading.
bool xinput_loaded() { return xinput_get_state != nullptr; }
