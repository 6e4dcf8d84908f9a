// Drives Dear ImGui's gamepad navigation from the launcher's pad poller:
// the D-pad and the left stick move focus, A activates, B backs out, and the
// shoulder buttons switch to the previous or next sidebar page.
#pragma once

#include <cstdint>
#include <vector>

#include "config/button_map.h"
#include "ui/input_capture.h"
#include "ui/page_shell.h"

// The navigation keys held on all connected pads together.
struct NavButtons {
    bool a = false, b = false, lb = false, rb = false;
    bool up = false, down = false, left = false, right = false;
    bool operator==(const NavButtons& other) const;
};

// A stick direction counts as held beyond half its travel, and stays held
// until it falls back under about a third (so a wobbling thumb does not
// repeat moves). `stick` holds the stick's own directions of the last read,
// for that hysteresis, and takes this read's: a D-pad press never keeps a
// stick direction held.
NavButtons nav_buttons_from_pads(const PadReading* readings, const bool* connected, int count, NavButtons* stick);

// Turns on keyboard and gamepad navigation in the library's I/O settings.
void enable_navigation();
// On a Nintendo-style pad the button printed A (the right one) confirms and
// B (the bottom one) backs out, as on the console.
void follow_pad_style(PadStyle style);

// Once per frame before the library's new frame: reads the pads through the
// shared reader and queues the gamepad keys into Dear ImGui's input queue.
// A pad slot found empty is asked again only after a second, or as soon
// as the connected pads change. `now` is the UI clock. While the window is not
// the active one (the player is in the game, which reads the same pads)
// nothing is read and every key is let go; a button still held when the
// window comes back to the front does nothing until it is let go. While the
// game runs the pads are the game's, as if the window were not in front.
void feed_pad_navigation(double now, bool window_active);
// Just before the library's new frame: a press that would activate the
// focused item while its focus frame is hidden (the mouse moved, or nothing
// was pressed yet) shows the frame and presses in the same go, so no press
// is spent on making the focus visible.
void show_focus_on_first_press();
// Everything held now does nothing until it is let go: a page changed or the
// game ended under the player's thumb, and a press meant for what was there
// must not press what is there now.
void hold_over_pad_buttons();
// Forgets the held keys and the empty slots (tests start clean).
void reset_pad_navigation();

// The page LB (step -1) or RB (step +1) leads to among the visible entries,
// wrapping at both ends; from a page the sidebar does not show, the first.
Page adjacent_page(const std::vector<NavEntry>& entries, Page current, int step);
// LB/RB (and Ctrl+Tab / Ctrl+Shift+Tab, Page Down / Page Up) in this frame,
// unless a popup is open, a widget is being used or a Controls box waits for
// input. True when the page changed.
bool switch_page_by_shoulder_buttons(const std::vector<NavEntry>& entries);
