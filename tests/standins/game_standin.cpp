// Test stand-in for the built game. It records how it was started and what
// it read, then behaves as the environment asks:
//   ZB_STANDIN_GAME_MS        how long it runs (default 500)
//   ZB_STANDIN_GAME_UNTIL     a file: it runs until that file exists (at most 5 minutes) instead
//   ZB_STANDIN_GAME_EXIT      its exit code (default 0)
//   ZB_STANDIN_GAME_CARD=1    creates saves\card_a.raw (first save: a 512 KiB card)
//   ZB_STANDIN_GAME_CARD=2    cuts saves\card_a.raw short to 100 bytes and ends at once
//                             (exit code 1), as a game dying while it saves
//   ZB_STANDIN_GAME_SETTINGS  text it writes over saves\settings.ini ("|" = line feed)
// The record goes to standin_game.txt in the working folder.
#include <windows.h>

#include <string>

#include "standin_common.h"

static std::string read_text(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(missing)\n";
    std::string text;
    char buffer[4096];
    DWORD got;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring root = current_folder();
    append_file(root + L"\\standin_game.txt", "command: " + to_utf8(GetCommandLineW()) + "\nfolder: " +
                                                  to_utf8(root) + "\n--- settings.ini\n" +
                                                  read_text(root + L"\\saves\\settings.ini") + "--- controls.ini\n" +
                                                  read_text(root + L"\\saves\\controls.ini") + "--- end\n");
    std::wstring until = to_wide(env_text(L"ZB_STANDIN_GAME_UNTIL"));
    if (!until.empty()) {
        for (int waited = 0; waited < 300000 && GetFileAttributesW(until.c_str()) == INVALID_FILE_ATTRIBUTES;
             waited += 50)
            Sleep(50);
    } else {
        Sleep(env_number(L"ZB_STANDIN_GAME_MS", 500));
    }
    int card = env_number(L"ZB_STANDIN_GAME_CARD", 0);
    if (card == 1) {
        CreateDirectoryW((root + L"\\saves").c_str(), nullptr);
        write_file(root + L"\\saves\\card_a.raw", std::string(512 * 1024, '\0'));
    }
    if (card == 2) {
        write_file(root + L"\\saves\\card_a.raw", std::string(100, '\x5A'));
        return 1;
    }
    std::string settings = env_text(L"ZB_STANDIN_GAME_SETTINGS");
    if (!settings.empty()) {
        for (char& c : settings)
            if (c == '|')
                c = '\n';
        CreateDirectoryW((root + L"\\saves").c_str(), nullptr);
        write_file(root + L"\\saves\\settings.ini", settings);
    }
    return env_number(L"ZB_STANDIN_GAME_EXIT", 0);
}
