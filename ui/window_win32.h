// The launcher window: class, creation, window procedure, frame loop and shutdown.
#pragma once

#include <windows.h>

#include "ui/frame_hooks.h"

// Steps 10 and 11 of the start-up: scale, window, Direct3D, adapter name.
// False when Direct3D cannot start (the error box has been shown).
bool open_window(HINSTANCE instance);
// Shows the window normally, or off-screen without focus (the automation runs).
void show_window(int show_command, bool off_screen);
// Creates the UI library context, fonts, theme and back-ends.
void set_up_ui_library();
// Runs until WM_QUIT or an automation run ends, then shuts down.
// False when Direct3D was lost for good (its error box was shown).
bool run_frame_loop(const FrameHooks& hooks);
