// The controllers' life in the launcher: SDL started once the first frame is
// on screen (its set-up takes tens of milliseconds), the port's extra
// controller mappings, the test knob's virtual pad, and the per-frame update.
#pragma once

#include <cstdint>

// After the first presented frame, on the UI thread. Safe to call again.
void start_controllers();
// Before each frame's pads are read: the knob's script, then SDL's update.
void controllers_before_frame(int32_t frame);
void stop_controllers();
