// What the pages ask of the desktop: open a folder or a web page, pick a file
// or a folder, warn, quit. The build picks shell_actions_win32.cpp or the
// native stand-in, which records the requests for the headless page tests.
#pragma once

#include <string>
#include <vector>

void open_in_shell(const std::wstring& path_or_address);

enum class FileKind { disc, picture, prod_keys, saves_zip };
// The file picker of that kind (its filter and title); false when it was
// closed without a choice. Paths of any length come back whole.
bool pick_file(FileKind kind, std::wstring* path);
const wchar_t* file_picker_title(FileKind kind);
// The folder picker ("Other..." for the SD card); false when cancelled.
bool pick_folder(const wchar_t* title, std::wstring* path);
// A modal warning with an OK button, captioned "Zarvel Brimlet".
void warning_box(const wchar_t* text);
void post_quit();

// Native builds only (shell_actions_posix.cpp): what the stand-in saw and
// what it answers.
struct ShellStandIn {
    std::vector<std::wstring> opened;
    std::vector<std::wstring> picker_titles;  // every file or folder picker opened
    std::wstring next_pick;    // the next file picker's answer; empty: cancelled
    std::wstring next_folder;  // the next folder picker's answer; empty: cancelled
    std::vector<std::wstring> warnings;
    int quit_requests = 0;
};
ShellStandIn& shell_stand_in();
