// Turns the next key press or controller button into a binding of the button
// map: the wait of one binding box, Escape and the 8-second time-out. The
// controllers' words come from pads/pad_reading.h.
#pragma once

#include <string>

#include "pads/pad_reading.h"

// A pad can leave the wait too: in a controller box a tap of the back button
// (B; the bottom button on a Nintendo-style pad) binds it and holding it for
// back_hold_seconds cancels; in a keyboard box it cancels at once.
constexpr double back_hold_seconds = 0.75;

void start_capture(int row, bool is_pad, double now);
void cancel_capture();
// Once per frame at the top of the Controls page, with the UI clock.
void process_capture(double now);

// While a box waits, every keyboard and gamepad key belongs to the wait, so
// Dear ImGui's navigation (which only acts on keys nobody owns) never moves
// focus or activates anything with the key or button being captured. A key
// still held when the wait ends stays the wait's until it is released.
void claim_keys_for_capture();
