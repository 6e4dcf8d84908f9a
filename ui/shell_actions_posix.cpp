#include "ui/shell_actions.h"

ShellStandIn& shell_stand_in() {
    static ShellStandIn stand_in;
    return stand_in;
}

void open_in_shell(const std::wstring& path_or_address) { shell_stand_in().opened.push_back(path_or_address); }

bool pick_disc_image(std::wstring* path) {
    if (shell_stand_in().next_pick.empty())
        return false;
    *path = shell_stand_in().next_pick;
    return true;
}

void post_quit() { shell_stand_in().quit_requests += 1; }
