// One read of a pad in XInput's layout, the reader the capture and the
// controller navigation share, and the first new press between two reads.
#pragma once

#include <cstdint>
#include <string>

// One read of a pad, in XInput's layout whatever the controller. The word:
// bits 0-15 the buttons as XInput numbers them, 16-23 the left trigger,
// 24-31 the right trigger. The left stick in XInput's range and
// directions (-32768..32767, y grows upwards).
struct PadReading {
    uint32_t word = 0;
    int16_t stick_x = 0;
    int16_t stick_y = 0;
    int16_t right_stick_y = 0;  // up is positive, like stick_y
};

// Reads pad `index` (0..3); false when the pad is absent.
using PadReader = bool (*)(int index, PadReading* reading);

// Tests put their own source of pad words in place; returns the previous one.
PadReader set_pad_reader(PadReader reader);
// The reader in use: the capture and the controller navigation share it.
PadReader pad_reader();
// Forgets the previous words (tests start from a clean poller).
void reset_pad_poller();

// The controller button name of the first new press between two words of one
// pad, in priority order (buttons, then the triggers crossing 128), or empty.
std::string new_pad_press(uint32_t now, uint32_t previous);

std::string poll_pads(bool prime);
