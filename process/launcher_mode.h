// What this run of the exe is: the PC launcher, or the installer of the
// port's Switch or Android build. It picks the pages and the setup script's target.
#pragma once

#include <cstdint>

enum LauncherMode : int32_t {
    Launcher = 0,
    SwitchInstaller = 1,
    AndroidInstaller = 2,
};
