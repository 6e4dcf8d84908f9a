// The controllers' life in the launcher. SDL lives on a thread of its own:
// its set-up, the port's extra mappings and the opening of a pad (a Switch
// pad's handshake can wait half a second) never hold up a frame. The UI
// thread reads what that thread last saw, once per frame.
//
// While the game runs the launcher holds no pad open: every pad SDL opened is
// closed and none is opened until the game has ended. SDL itself stays up,
// and is not shut down at an exit under a running game, so nothing it does
// to a pad on open or close happens under the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/button_map.h"
#include "pads/pad_reading.h"

// After the first presented frame. Safe to call again.
void start_controllers();
// Once per frame before the pads are read: the frame number (for the test
// knob's script) and whether the game runs. Takes the thread's latest view
// of the pads for this frame: a button pressed and let go between two
// frames still counts as held in this one.
void controllers_before_frame(int32_t frame, bool game_running);
// Ends the thread; SDL and every pad are closed.
void stop_controllers();

// This frame's view, for the UI thread (the PadReader of the capture and
// the navigation).
bool read_controller(int slot, PadReading* reading);
std::vector<std::string> controller_names();
// How the buttons of the first connected pad are printed.
PadStyle controller_style();
// Tests: waits until the thread has been through `frame` (its view of the
// pads for it is published), at most `seconds`; false when it has not.
bool wait_for_controller_frame(int32_t frame, double seconds);
// Page tests: this frame's names and style, without the thread.
void set_controller_view(const std::vector<std::string>& names, PadStyle style);
