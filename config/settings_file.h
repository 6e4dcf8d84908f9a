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
    // Every line with "=" whose key is not one of the ten, in file order.
    std::vector<std::pair<std::string, std::string>> extra_entries;
};

bool operator==(const GameSettings& a, const GameSettings& b);

// One of the ten integer fields by its exact, case-sensitive key, or null.
int32_t* find_setting(GameSettings& settings, const std::string& key);

// Pure halves of the loader and the writer.
GameSettings parse_settings(const std::string& text);
std::string settings_text(const GameSettings& settings);

// The file halves, in the port folder: a missing file reads as the defaults;
// the file is written whole or not at all (false: not written).
GameSettings read_settings_file();
bool write_settings_file(const GameSettings& settings);
