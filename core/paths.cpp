/*
 * Places a relative path below the current root_dir, read anew each call.
 */
#include "core/paths.h"

#include "core/launcher_state.h"

std::wstring root_path(const std::wstring& relative) { return g_state.root_dir + L"\\" + relative; }
