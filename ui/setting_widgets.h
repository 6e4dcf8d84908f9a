// Widgets over the fields of game_settings, shared by the Play, Graphics,
// Game and Controls pages: each stores by the selector mappings and marks the
// settings for saving when the user changes them.
#pragma once

#include <cstdint>

// A checkbox over an integer field: on is any value but 0.
void setting_checkbox(const char* label, int32_t& field);

void screen_selector(const char* id, float width);
void window_selector(const char* id, float width);
void frame_rate_selector(const char* id, float width);
void frame_counter_selector(const char* id, float width);
