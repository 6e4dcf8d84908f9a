// The apply script's exact bytes and its command line.
#include <gtest/gtest.h>

#include <cstring>

#include "update/apply_script.h"

// Pins two outputs of the updater exactly: the PowerShell script it carries, byte for byte, and
// the command line that apply_command builds to run it. The two belong together, since the
// switches -Zip, -Root, -Exe and -Files in the command are the parameter names in the script's
// first line. A change to the script has to be made in this list as well.
TEST(ApplyScript, ExactBytes) {
    // The script as it stands in the release notes of the updater; CR LF after each line.
    const char* lines[] = {
        "param([string]$Zip, [string]$Root, [string]$Exe, [int]$Files)",
        "$ErrorActionPreference = 'Stop'",
        "$tmp = Join-Path $Root 'build\\update\\unpacked'",
        "if (Test-Path -LiteralPath $tmp) { Remove-Item -LiteralPath $tmp -Recurse -Force }",
        "Write-Output 'Unpacking the update...'",
        "Microsoft.PowerShell.Archive\\Expand-Archive -LiteralPath $Zip -DestinationPath $tmp -Force -ErrorAction Stop",
        "$top = @(Get-ChildItem -LiteralPath $tmp -Directory | Where-Object { $_.Name -ne '__MACOSX' })",
        "if ($top.Count -ne 1 -or -not (Test-Path -LiteralPath (Join-Path $top[0].FullName 'setup\\setup.ps1'))) { "
        "throw 'The download is not a release zip.' }",
        "$top = $top[0]",
        "$count = @(Get-ChildItem -LiteralPath $top.FullName -Recurse -File -Force).Count",
        "if ($count -ne $Files) { throw \"The update was not unpacked whole ($count of $Files files).\" }",
        "$old = $Exe + '.old'",
        "if (Test-Path -LiteralPath $old) { Remove-Item -LiteralPath $old -Force }",
        "Move-Item -LiteralPath $Exe -Destination $old",
        "Write-Output 'Copying the new files...'",
        "& robocopy $top.FullName $Root /E /IS /IT /IM /R:2 /W:1 /NFL /NDL /NJH /NJS /NP | Out-Null",
        "if ($LASTEXITCODE -ge 8) { Move-Item -LiteralPath $old -Destination $Exe -Force; throw \"Copying failed "
        "(robocopy $LASTEXITCODE).\" }",
        "if (-not (Test-Path -LiteralPath $Exe)) { Move-Item -LiteralPath $old -Destination $Exe -Force }",
        "Remove-Item -LiteralPath $tmp -Recurse -Force",
        "Remove-Item -LiteralPath $Zip -Force",
        "Write-Output 'Updated.'",
    };
    std::string expected;
    for (const char* line : lines)
        expected += std::string(line) + "\r\n";
    EXPECT_EQ(std::string(apply_script_text, apply_script_size), expected);
    // Checks the list above rather than the script: a comma lost between two entries would join
    // their literals and leave 20 line ends.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 21);
    EXPECT_EQ(std::strlen(apply_script_text), apply_script_size);  // no NUL inside
}

TEST(ApplyScript, CommandLine) {
    // Each path here holds a space, so the quotes are what keep it a single argument.
    EXPECT_EQ(apply_command(L"C:\\P x\\build\\update\\apply.ps1", L"C:\\P x\\build\\update\\update.zip", L"C:\\P x",
                            L"C:\\P x\\L.exe", 412),
              L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"C:\\P x\\build\\update\\apply.ps1\" -Zip "
              L"\"C:\\P x\\build\\update\\update.zip\" -Root \"C:\\P x\" -Exe \"C:\\P x\\L.exe\" -Files 412");
    // A port at a drive root: the trailing backslash must not escape the quote.
    EXPECT_EQ(apply_command(L"a", L"b", L"E:\\", L"\xE9t\xE9.exe", 0),
              L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"a\" -Zip \"b\" -Root \"E:\\\\\" -Exe "
              L"\"\xE9t\xE9.exe\" -Files 0");
}
