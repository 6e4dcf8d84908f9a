// The system libraries SDL opens for controllers, kept for the process's life.
#pragma once

// Call after SDL's controller subsystem is up. Wine's XInput runs a thread of
// its own that can still be inside the library when SDL_Quit unloads it (a
// crash at the launcher's exit, on that thread); a library that stays loaded
// lets the thread end normally. Nothing to do outside Windows.
void keep_pad_libraries_loaded();
