/*
 * Stands in for the desktop in native builds: requests are recorded in one shared ShellStandIn,
 * and the pickers answer from its next_pick and next_folder.
 */
#include "ui/shell_actions.h"

// One object for the whole process, so records and answers carry over until the caller clears
// them.
ShellStandIn& shell_stand_in() {
    static ShellStandIn stand_in;
    return stand_in;
}

void open_in_shell(const std::wstring& path_or_address) { shell_stand_in().opened.push_back(path_or_address); }

// The title is recorded before the answer is looked at, so cancelled pickers are listed too; path
// is then left unchanged.
bool pick_file(FileKind kind, std::wstring* path) {
    shell_stand_in().picker_titles.push_back(file_picker_title(kind));
    if (shell_stand_in().next_pick.empty())
        return false;
    *path = shell_stand_in().next_pick;
    return true;
}

bool pick_folder(const wchar_t* title, std::wstring* path) {
    shell_stand_in().picker_titles.push_back(title);
    if (shell_stand_in().next_folder.empty())
        return false;
    *path = shell_stand_in().next_folder;
    return true;
}

void warning_box(const wchar_t* text) { shell_stand_in().warnings.push_back(text); }

void post_quit() { shell_stand_in().quit_requests += 1; }
