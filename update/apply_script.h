// The PowerShell script that lays a downloaded package over the port folder,
// carried inside the launcher and written to build\update\apply.ps1 for each
// apply, and the command line that runs it.
#pragma once

#include <cstdint>
#include <string>

// 21 lines each ended by CR LF, no byte-order mark.
extern const char apply_script_text[];
extern const size_t apply_script_size;

// powershell.exe -NoProfile -ExecutionPolicy Bypass -File "<script>" -Zip "<zip>" -Root "<root>" -Exe "<exe>"
//   -Files <the number of files the zip check counted in the top folder>
std::wstring apply_command(const std::wstring& script, const std::wstring& zip, const std::wstring& root,
                           const std::wstring& exe, uint32_t files);
