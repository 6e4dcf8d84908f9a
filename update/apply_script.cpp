#include "update/apply_script.h"

#include "process/setup_commands.h"

// The script stops at the first error, so every failure ends PowerShell with
// a non-zero code. Expand-Archive is named with its module (no other
// command of that name can stand in) and told to stop at its first error
// itself: the caller's preference does not reach inside a module's function,
// where a file it could not write would otherwise be passed over. Before
// anything is copied, the one unpacked folder must hold exactly the files
// the launcher's check counted (a macOS Finder zip's __MACOSX folder is
// never looked at or copied). The running exe is renamed to "<exe>.old"
// (Windows lets a running file be renamed, not overwritten) and moved back
// on failure.
const char apply_script_text[] =
    "param([string]$Zip, [string]$Root, [string]$Exe, [int]$Files)\r\n"
    "$ErrorActionPreference = 'Stop'\r\n"
    "$tmp = Join-Path $Root 'build\\update\\unpacked'\r\n"
    "if (Test-Path -LiteralPath $tmp) { Remove-Item -LiteralPath $tmp -Recurse -Force }\r\n"
    "Write-Output 'Unpacking the update...'\r\n"
    "Microsoft.PowerShell.Archive\\Expand-Archive -LiteralPath $Zip -DestinationPath $tmp -Force -ErrorAction Stop\r\n"
    "$top = @(Get-ChildItem -LiteralPath $tmp -Directory | Where-Object { $_.Name -ne '__MACOSX' })\r\n"
    "if ($top.Count -ne 1 -or -not (Test-Path -LiteralPath (Join-Path $top[0].FullName 'setup\\setup.ps1'))) { throw 'The "
    "download is not a release zip.' }\r\n"
    "$top = $top[0]\r\n"
    "$count = @(Get-ChildItem -LiteralPath $top.FullName -Recurse -File -Force).Count\r\n"
    "if ($count -ne $Files) { throw \"The update was not unpacked whole ($count of $Files files).\" }\r\n"
    "$old = $Exe + '.old'\r\n"
    "if (Test-Path -LiteralPath $old) { Remove-Item -LiteralPath $old -Force }\r\n"
    "Move-Item -LiteralPath $Exe -Destination $old\r\n"
    "Write-Output 'Copying the new files...'\r\n"
    "& robocopy $top.FullName $Root /E /IS /IT /IM /R:2 /W:1 /NFL /NDL /NJH /NJS /NP | Out-Null\r\n"
    "if ($LASTEXITCODE -ge 8) { Move-Item -LiteralPath $old -Destination $Exe -Force; throw \"Copying failed "
    "(robocopy $LASTEXITCODE).\" }\r\n"
    "if (-not (Test-Path -LiteralPath $Exe)) { Move-Item -LiteralPath $old -Destination $Exe -Force }\r\n"
    "Remove-Item -LiteralPath $tmp -Recurse -Force\r\n"
    "Remove-Item -LiteralPath $Zip -Force\r\n"
    "Write-Output 'Updated.'\r\n";
const size_t apply_script_size = sizeof(apply_script_text) - 1;

std::wstring apply_command(const std::wstring& script, const std::wstring& zip, const std::wstring& root,
                           const std::wstring& exe, uint32_t files) {
    // The paths are the launcher's own (port folder, exe); quote_exact keeps a
    // quote or trailing backslash in one from spilling into the next argument.
    return L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File " + quote_exact(script) + L" -Zip " +
           quote_exact(zip) + L" -Root " + quote_exact(root) + L" -Exe " + quote_exact(exe) + L" -Files " + std::to_wstring(files);
}
