// Widgets over the fields of game_settings, shared by the Play, Graphics,
// Game and Controls pages: each stores by the selector mappings and marks the
// settings for saving when the user changes them.
#pragma once

#include <cstdint>

// A checkbox over an integer field: on is any value but 0.
void setting_checkbox(const char* label, int32_t& field);

// A slider over an integer field, clamped to min..max. Focused, Left and
// Right (the D-pad's too, held to repeat) move it by `step` at once, as they
// step the "< >" selectors: no A first. True when the value changed.
bool setting_slider(const char* id, int32_t& field, int min, int max, int step, const char* format, float width);
// The pure part: one step from `value`, kept within min..max.
int slider_step(int value, int min, int max, int step, bool backwards);

void screen_selector(const char* id, float width);
void window_selector(const char* id, float width);
void frame_rate_selector(const char* id, float width);
void frame_counter_selector(const char* id, float width);
