// What the pages ask of the desktop: open a folder or a web page, pick a
// disc image, quit. The build picks shell_actions_win32.cpp or the native
// stand-in, which records the requests for the headless page tests.
#pragma once

#include <string>
#include <vector>

void open_in_shell(const std::wstring& path_or_address);
// The disc picker; false when it was closed without a choice.
bool pick_disc_image(std::wstring* path);
void post_quit();

// Native builds only (shell_actions_posix.cpp): what the stand-in saw and
// what it answers.
struct ShellStandIn {
    std::vector<std::wstring> opened;
    std::wstring next_pick;  // empty: the picker is cancelled
    int quit_requests = 0;
};
ShellStandIn& shell_stand_in();
