// What opens outside the launcher's window (a folder in Explorer, a page in
// the browser, the Windows file dialog) cannot be driven or closed by a
// controller. Opened by pad, the footer says so for a while.
#pragma once

#include <string>

// Whether the item just drawn and pressed was pressed with a controller.
bool pressed_by_pad();
// open_in_shell, and the footer's note when a controller pressed it.
void open_outside(const std::wstring& path_or_address);
// The note while it is due (`now`: the UI clock), else empty.
std::string outside_window_note(double now);
extern const char* const outside_window_text;
// Tests: forgets the note.
void reset_outside_window_note();
