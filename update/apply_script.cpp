#include "update/apply_script.h"

#include "process/setup_commands.h"

// The script stops at the first error, so every failure ends PowerShell with
// a non-zero code; the running exe is renamed to "<exe>.old" (Windows lets a
// running file be renamed, not overwritten) and moved back on failure.
const char apply_script_text[] =
    "param([string]$Zip, [string]$Root, [string]$Exe)\r\n"
    "$ErrorActionPreference = 'Stop'\r\n"
    "$tmp = Join-Path $Root 'build\\update\\unpacked'\r\n"
    "if (Test-Path -LiteralPath $tmp) { Remove-Item -LiteralPath $tmp -Recurse -Force }\r\n"
    "Write-Output 'Unpacking the update...'\r\n"
    "Expand-Archive -LiteralPath $Zip -DestinationPath $tmp -Force\r\n"
    "$top = Get-ChildItem -LiteralPath $tmp -Directory | Select-Object -First 1\r\n"
    "if (-not $top -or -not (Test-Path -LiteralPath (Join-Path $top.FullName 'setup\\setup.ps1'))) { throw 'The "
    "download is not a release zip.' }\r\n"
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
                           const std::wstring& exe) {
    // The paths are the launcher's own (port folder, exe); quote_exact keeps a
    // quote or trailing backslash in one from spilling into the next argument.
    return L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File " + quote_exact(script) + L" -Zip " +
           quote_exact(zip) + L" -Root " + quote_exact(root) + L" -Exe " + quote_exact(exe);
}
