// The choice lists of the settings selectors and the mapping between stored
// settings and list positions, shared by the Play and Graphics pages.
#pragma once

#include "config/settings_file.h"

extern const char* const screen_choices[3];
extern const char* const window_choices[2];
extern const char* const frame_rate_choices[8];
extern const char* const frame_counter_choices[2];

int screen_position(int32_t screen);            // 1 -> 1, 3 -> 2, else 0
int32_t screen_value(int position);             // 0 -> 0, 1 -> 1, 2 -> 3
int frame_rate_position(const GameSettings& settings);
void store_frame_rate(GameSettings& settings, int position);
