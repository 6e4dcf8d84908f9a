// The launcher window: class, creation, window procedure, frame loop and shutdown.
#pragma once

#include <windows.h>

#include "ui/frame_hooks.h"

// The UI library's context, fonts and theme are made on a thread of their
// own while open_window makes the window and the device (the slowest step
// of the start-up): neither needs the other. The scale comes first.
void start_ui_library_set_up();
// Steps 10 and 11 of the start-up: window, Direct3D, adapter name.
// False when Direct3D cannot start (the error box has been shown).
bool open_window(HINSTANCE instance);
// Shows the window normally, or off-screen without focus (the automation runs).
void show_window(int show_command, bool off_screen);
// Waits for the set-up above and connects the library to the window and the
// device (its back-ends).
void finish_ui_library_set_up();
// Only waits (Direct3D could not start).
void wait_for_ui_library_set_up();
// Runs until WM_QUIT or an automation run ends, then shuts down.
// False when Direct3D was lost for good (its error box was shown).
bool run_frame_loop(const FrameHooks& hooks);
