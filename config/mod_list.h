// mods\mods.ini merged with the folders of mods\: order and on/off of mods.
#pragma once

#include <string>
#include <vector>

struct ModEntry {
    std::string folder;
    std::string title;
    bool enabled = true;
};
