// Every file the launcher touches is named below the port folder.
#pragma once

#include <string>

// root_dir + "\" + relative; the backslash is always inserted.
std::wstring root_path(const std::wstring& relative);
