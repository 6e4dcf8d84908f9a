// Test stand-in for adb.exe, the Android tool the setup script installs the
// game with; the launcher asks it "adb devices". Knobs (environment):
//   ZB_STANDIN_ADB_DEVICES  the phones it lists, "<serial>:<state>" separated
//                           by ";" (default: none)
//   ZB_STANDIN_ADB_EXIT     its exit code (default 0)
// Every start appends its command line to standin_adb.txt in the working folder.
#include <windows.h>

#include <string>

#include "standin_common.h"

int wmain() {
    append_file(current_folder() + L"\\standin_adb.txt", "command: " + to_utf8(GetCommandLineW()) + "\n");
    std::string out = "List of devices attached\r\n";
    std::string devices = env_text(L"ZB_STANDIN_ADB_DEVICES");
    size_t start = 0;
    while (start < devices.size()) {
        size_t end = devices.find(';', start);
        std::string device = devices.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t colon = device.find(':');
        if (colon != std::string::npos)
            out += device.substr(0, colon) + "\t" + device.substr(colon + 1) + "\r\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    out += "\r\n";
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), (DWORD)out.size(), &written, nullptr);
    return env_number(L"ZB_STANDIN_ADB_EXIT", 0);
}
