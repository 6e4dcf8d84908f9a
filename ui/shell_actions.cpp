// The titles of the file pickers, shared by both builds.
#include "ui/shell_actions.h"

const wchar_t* file_picker_title(FileKind kind) {
    switch (kind) {
    case FileKind::picture: return L"Your icon picture (square)";
    case FileKind::prod_keys: return L"Your console's prod.keys (Lockpick_RCM)";
    case FileKind::saves_zip: return L"Saves to import (a zip made by Export saves...)";
    default: return L"Select your Zarvel Brimlet (USA) disc image (K4WM2T)";
    }
}
