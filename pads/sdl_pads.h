// The game controllers, read through SDL as the game reads them: the first
// four connected controllers, each keeping its slot while it stays
// connected, give the pad readings of the capture and the navigation.
// Every call here must come from the one thread that opened SDL (the
// controllers' own thread in the launcher, config/controllers.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/button_map.h"
#include "pads/pad_reading.h"

// Starts SDL's gamepad subsystem. False when SDL cannot start: then no pad
// is ever read, and *problem says why. Reading buttons never switches a pad
// into enhanced reports (which would break DirectInput for the game).
bool open_pads(std::string* problem);
// Closes every pad and SDL itself: nothing of the pads stays open.
void close_pads();
bool pads_open();

// The biggest gamecontrollerdb.txt taken in; a bigger one is refused.
const uint64_t mappings_file_limit = 4u << 20;

// Adds the mappings of a gamecontrollerdb.txt text through SDL's own loader:
// only lines for this platform count, as in every SDL game; a byte-order
// mark is dropped. Returns the number of mappings SDL took, -1 on failure.
int add_pad_mappings(const std::string& text);

// Once per poll before the pads are read: SDL takes in the controllers'
// state, and controllers that came or went take or free a slot. A pad that
// could not be opened is tried again only when the connected set changes.
void update_pads();

// While the game runs: every pad is closed and none is opened until this is
// let go (SDL itself stays up: shutting it down and starting it again under
// Wine crashed now and then).
void hold_back_pads(bool held);

// The pad in `slot` (0..3) in the capture's layout; false when empty.
bool sdl_read_pad(int slot, PadReading* reading);

// SDL's names of the controllers in the slots, slot order.
std::vector<std::string> connected_pad_names();
// How the buttons of the pad in `slot` are printed (SDL's labels of its
// bottom face button); Xbox's when the slot is empty.
PadStyle sdl_pad_style(int slot);

// For tests: the open call used for new controllers (SDL_OpenGamepad by
// default, given SDL's id, returning the SDL_Gamepad or null); returns the
// previous one. Null puts SDL's back.
using GamepadOpener = void* (*)(uint32_t id);
GamepadOpener set_gamepad_opener(GamepadOpener opener);
