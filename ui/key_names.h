// The keyboard half of the button map's vocabulary: SDL's key names for the
// keys Dear ImGui reports, the names the game reads from controls.ini.
#pragma once

#include <string>

struct KeyName {
    int key;  // ImGuiKey
    const char* name;
};
constexpr int key_name_count = 33;
extern const KeyName key_names[key_name_count];

// SDL key name for a Dear ImGui key, or empty when the key cannot be bound.
std::string key_name_for(int key);
