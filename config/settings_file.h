// saves\settings.ini: the game's options, with unknown lines kept in order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GameSettings {
    int32_t screen = 0;
    int32_t show_fps = 0;
    int32_t fullscreen = 0;
    int32_t framerate = 1;
    int32_t pc_fps = 0;
    int32_t hud_stretch = 0;
    int32_t fov = 100;
    int32_t glimmerstone_shop = 0;
    int32_t pad_background = 1;
    int32_t sharpness = 0;
    std::vector<std::pair<std::string, std::string>> extra_entries;
};
