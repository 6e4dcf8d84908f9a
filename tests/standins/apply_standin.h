// The stand-in powershell.exe running the launcher's apply.ps1.
#pragma once

#include <functional>
#include <string>

// The script's steps and exit code (0 applied, 1 failed).
int run_apply_script(const std::wstring& zip, const std::wstring& root, const std::wstring& exe, int files,
                     const std::function<void(const std::string&)>& say);
