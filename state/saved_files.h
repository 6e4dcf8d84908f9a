// The three configuration files read into and written from the launcher
// state. A save clears its dirty flag only when the file was written; false
// when it was not (the flag stays set: the next pass tries again).
#pragma once

#include <cstdint>
#include <string>

void load_settings();
bool save_settings();
// One of the ten integer settings of the launcher's record by its key, or null.
int32_t* find_setting(const std::string& key);

void scan_mods();
bool save_mods();

void reset_bindings();
void load_bindings();
bool save_bindings();
