// Test stand-in for powershell.exe running the port's setup script. It keeps
// the script's contract: the parameters, "== n/7" step markers on standard
// output, exit code 0 for success, the built game and the disc in baserom\
// for the PC target, setup.log in the port folder. Knobs (environment):
//   ZB_STANDIN_EXIT        exit code (default 0)
//   ZB_STANDIN_NO_GAME=1   the PC target leaves no game exe
//   ZB_STANDIN_NO_BASEROM=1  the PC target leaves no disc in baserom\
//   ZB_STANDIN_EXTRA_LINES n ordinary lines after the steps ("line 1".."line n")
//   ZB_STANDIN_STEP_MS     pause after each step marker
//   ZB_STANDIN_LINE_MS     pause after each extra line (a log arriving at a steady pace)
//   ZB_STANDIN_CR_PROGRESS_MB n  after the extra lines, n MB of progress written
//                          with carriage returns only, as robocopy and 7-Zip do
//                          (on standard output only, not in setup.log)
//   ZB_STANDIN_HANG=1      never ends (for Stop)
//   ZB_STANDIN_FAIL_ISO    a build whose -Iso path holds this text fails at step 4
//                          with exit code 4, before the game or baserom\ are made
// Every start appends its command line, the working folder and ZB_NOPAUSE to
// standin_powershell.txt in the working folder.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "standin_common.h"

namespace {

std::string log_text;

void say(const std::string& line) {
    std::string out = line + "\r\n";
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), (DWORD)out.size(), &written, nullptr);
    log_text += out;
}

// `mb` MB of "\r  37.5% copying ..." in 1 MB writes, then a line's end.
void write_progress_mb(int mb) {
    if (mb <= 0)
        return;
    std::string block;
    for (long n = 0; block.size() < (1u << 20); ++n) {
        char line[96];
        snprintf(line, sizeof line, "\r  %5.1f%%  copying files/data%05ld.bin", (n % 1000) / 10.0, n);
        block += line;
    }
    DWORD written;
    for (int i = 0; i < mb; ++i)
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), block.data(), (DWORD)block.size(), &written, nullptr);
    say("");
}

std::wstring argument_after(const std::vector<std::wstring>& args, const wchar_t* name) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (_wcsicmp(args[i].c_str(), name) == 0)
            return args[i + 1];
    return L"";
}

int finish(int code) {
    write_file(current_folder() + L"\\setup.log", log_text);
    return code;
}

}  // namespace

int wmain() {
    int count = 0;
    wchar_t** raw = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args(raw, raw + count);
    LocalFree(raw);

    std::wstring root = current_folder();
    append_file(root + L"\\standin_powershell.txt",
                "command: " + to_utf8(GetCommandLineW()) + "\n" + "folder: " + to_utf8(root) + "\n" +
                    "ZB_NOPAUSE: " + env_text(L"ZB_NOPAUSE", "(absent)") + "\n");
    for (size_t i = 1; i < args.size(); ++i)
        append_file(root + L"\\standin_powershell.txt", "arg: " + to_utf8(args[i]) + "\n");

    std::wstring script = argument_after(args, L"-File");
    if (script.empty() || GetFileAttributesW(script.c_str()) == INVALID_FILE_ATTRIBUTES) {
        say("The argument '" + to_utf8(script) + "' to the -File parameter does not exist.");
        return finish(1);
    }
    std::wstring target = argument_after(args, L"-Target");
    std::wstring iso = argument_after(args, L"-Iso");
    int pause_ms = env_number(L"ZB_STANDIN_STEP_MS", 0);
    const char* steps[] = {"Checking the disc image", "Preparing the tools", "Copying files", "Extracting the game",
                           "Building the game", "Packaging", "Finishing"};
    say("Zarvel Brimlet setup (stand-in), target " + to_utf8(target));
    for (int step = 1; step <= 7; ++step) {
        say("== " + std::to_string(step) + "/7 " + steps[step - 1]);
        if (pause_ms > 0)
            Sleep(pause_ms);
        if (step == 1 && GetFileAttributesW(iso.c_str()) == INVALID_FILE_ATTRIBUTES) {
            say("ERROR: disc image not found: " + to_utf8(iso));
            return finish(2);
        }
        std::string failing = env_text(L"ZB_STANDIN_FAIL_ISO", "");
        if (step == 4 && !failing.empty() && to_utf8(iso).find(failing) != std::string::npos) {
            say("ERROR: the game's files could not be extracted from " + to_utf8(iso));
            return finish(4);
        }
    }
    int line_ms = env_number(L"ZB_STANDIN_LINE_MS", 0);
    for (int i = 1; i <= env_number(L"ZB_STANDIN_EXTRA_LINES", 0); ++i) {
        say("line " + std::to_string(i));
        if (line_ms > 0)
            Sleep(line_ms);
    }
    write_progress_mb(env_number(L"ZB_STANDIN_CR_PROGRESS_MB", 0));
    while (env_number(L"ZB_STANDIN_HANG", 0) == 1)
        Sleep(1000);

    if (_wcsicmp(target.c_str(), L"pc") == 0) {
        if (env_number(L"ZB_STANDIN_NO_BASEROM", 0) != 1) {
            CreateDirectoryW((root + L"\\baserom").c_str(), nullptr);
            std::wstring name = iso.substr(iso.find_last_of(L"\\/") + 1);
            std::wstring copy = root + L"\\baserom\\" + name;
            if (_wcsicmp(copy.c_str(), iso.c_str()) != 0)
                CopyFileW(iso.c_str(), copy.c_str(), FALSE);
        }
        if (env_number(L"ZB_STANDIN_NO_GAME", 0) != 1) {
            CreateDirectoryW((root + L"\\build").c_str(), nullptr);
            CreateDirectoryW((root + L"\\build\\host-mingw").c_str(), nullptr);
            CopyFileW((own_folder() + L"\\zarvelbrimlet_standin.exe").c_str(),
                      (root + L"\\build\\host-mingw\\zarvelbrimlet.exe").c_str(), FALSE);
        }
    }
    if (_wcsicmp(target.c_str(), L"switch") == 0) {
        CreateDirectoryW((root + L"\\build").c_str(), nullptr);
        CreateDirectoryW((root + L"\\build\\switch").c_str(), nullptr);
        std::wstring nro = root + L"\\build\\switch\\zarvelbrimlet.nro";
        write_file(nro, "NRO stand-in\n");
        std::wstring sd = argument_after(args, L"-Sd");
        if (!sd.empty()) {
            // "E:\." names the drive root; the card must be there.
            std::wstring folder = sd + L"\\switch\\zarvelbrimlet";
            CreateDirectoryW((sd + L"\\switch").c_str(), nullptr);
            CreateDirectoryW(folder.c_str(), nullptr);
            if (!CopyFileW(nro.c_str(), (folder + L"\\zarvelbrimlet.nro").c_str(), FALSE)) {
                say("ERROR: cannot copy to the SD card " + to_utf8(sd));
                return finish(3);
            }
            say("Copied to the SD card.");
        }
    }
    int code = env_number(L"ZB_STANDIN_EXIT", 0);
    say(code == 0 ? "Done." : "Failed with exit code " + std::to_string(code));
    return finish(code);
}
