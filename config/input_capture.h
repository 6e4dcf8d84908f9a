// Turns the next key press or controller button into a binding of the button
// map: the wait of one binding box, Escape, the 8-second time-out, and the
// polling of up to four XInput controllers.
#pragma once

#include <cstdint>
#include <string>

// Reads pad `index` (0..3) as one word: bits 0-15 the XInput buttons, 16-23
// the left trigger, 24-31 the right trigger. False when the pad is absent.
using PadReader = bool (*)(int index, uint32_t* word);

// The platform's reader (XInput, loaded once on first use).
bool xinput_read_pad(int index, uint32_t* word);
// Whether XInput was found (after the first read).
bool xinput_loaded();
// Tests put their own source of pad words in place; returns the previous one.
PadReader set_pad_reader(PadReader reader);
// Forgets the previous words (tests start from a clean poller).
void reset_pad_poller();

// The controller button name of the first new press between two words of one
// pad, in priority order (buttons, then the triggers crossing 128), or empty.
std::string new_pad_press(uint32_t now, uint32_t previous);

std::string poll_pads(bool prime);
void start_capture(int row, bool is_pad, double now);
void cancel_capture();
// Once per frame at the top of the Controls page, with the UI clock.
void process_capture(double now);
