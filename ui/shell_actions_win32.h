// The file picker's dialog record, apart from the dialog that fills it, so
// the buffer can be tested without a system dialog (Wine's own crashes on a
// typed path past 260 characters).
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "ui/shell_actions.h"

using ShowOpenDialog = BOOL(WINAPI*)(OPENFILENAMEW* record);

// pick_file with the dialog given: GetOpenFileNameW in the launcher.
bool pick_file_through(FileKind kind, std::wstring* path, ShowOpenDialog show);
