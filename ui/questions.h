// The questions asked before what cannot be undone: stopping a running build
// (the Stop button) and quitting while it runs (Quit, the window's close
// box). The safe answer has the focus, so a slip of A keeps the build.
#pragma once

// Asks before stopping or quitting while a build runs; does it at once
// otherwise (Stop ends a running game without a question, as before).
void stop_pressed();
void quit_pressed();
// The window's close box: true when it may close now, false when the
// question was asked instead.
bool close_asked();
// Each frame, inside the root window, after the finder.
void draw_questions();
