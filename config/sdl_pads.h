// The game controllers, read through SDL as the game reads them: the first
// four connected controllers, each keeping its slot while it stays
// connected, give the pad readings of the capture and the navigation.
#pragma once

#include <string>
#include <vector>

#include "config/input_capture.h"

// Starts SDL's gamepad subsystem (on the UI thread: on Windows its device
// notifications arrive through that thread's messages). `mappings_text` is
// the port's gamecontrollerdb.txt, empty when there is none; lines SDL
// refuses are skipped and counted in *skipped. False when SDL cannot start:
// then no pad is ever read, and *problem says why.
bool open_pads(const std::string& mappings_text, int* skipped, std::string* problem);
void close_pads();
bool pads_open();

// Once per frame before the pads are read: SDL takes in the controllers'
// state, and controllers that came or went take or free a slot.
void update_pads();

// The pad in `slot` (0..3) in the capture's layout; false when empty.
bool sdl_read_pad(int slot, PadReading* reading);

// SDL's names of the controllers in the slots, slot order.
std::vector<std::string> connected_pad_names();
