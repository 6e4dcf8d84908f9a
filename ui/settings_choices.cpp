/*
 * Holds the selectors' texts and converts between them and the stored settings. The order of each
 * list is the mapping: moving an entry means changing the functions and the rate table with it.
 */
#include "ui/settings_choices.h"

const char* const screen_choices[3] = {"4:3 (original)", "16:9 widescreen", "Fit window (wide)"};
const char* const window_choices[2] = {"Window", "Fullscreen borderless"};
const char* const frame_rate_choices[8] = {"30 FPS",  "45 FPS",  "60 FPS",  "120 FPS",
                                           "144 FPS", "180 FPS", "240 FPS", "Unlimited"};
const char* const frame_counter_choices[2] = {"Off", "On"};

// pc_fps by position; 60 FPS is stored as 0, the game's own rate.
static const int32_t pc_fps_by_position[8] = {30, 45, 0, 120, 144, 180, 240, -1};

int screen_position(int32_t screen) { return screen == 1 ? 1 : screen == 3 ? 2 : 0; }

int32_t screen_value(int position) { return position == 2 ? 3 : position == 1 ? 1 : 0; }

// framerate 2 wins over whatever pc_fps holds.
int frame_rate_position(const GameSettings& settings) {
    if (settings.framerate == 2)
        return 0;
    switch (settings.pc_fps) {
    case 30: return 0;
    case 45: return 1;
    case 120: return 3;
    case 144: return 4;
    case 180: return 5;
    case 240: return 6;
    case -1: return 7;
    default: return 2;  // 0, 60 and unknown rates
    }
}

// Position 4 stores 144 and reads back as 4. A position outside 0 to 7 is stored as position 2,
// the 60 FPS entry.
void store_frame_rate(GameSettings& settings, int position) {
    if (position == 0) {  // the game's own 30 FPS mode
        settings.framerate = 2;
        settings.pc_fps = 0;
        return;
    }
    // Leaving the 30 FPS mode has to change framerate, or frame_rate_position would go on
    // returning 0. Other framerate values are kept.
    if (settings.framerate == 2)
        settings.framerate = 1;
    settings.pc_fps = pc_fps_by_position[position < 0 || position > 7 ? 2 : position];
}
