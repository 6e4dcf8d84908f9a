// When the frame loop may rest: with no input, no line in the log, no
// progress, no background result and nothing that moves by itself, it waits
// for a window message or a wake-up (wake_frame_loop) instead of drawing the
// same frame again. A wait is never longer than idle_wait_ms, so what is
// timed (a note that goes after 10 s, the auto-save) is late by a quarter
// of a second at most; the controllers' thread reads the pads on a beat of
// its own meanwhile and wakes the loop for a press.
#pragma once

constexpr int idle_wait_ms = 250;
// After an input the loop draws at the display's rate this long: hover
// colours, tooltips (Dear ImGui's 0.4 s delay) and scrolling settle.
constexpr double settle_seconds = 0.6;
// While resting, frames a worker's wake-up asks for come at most this often.
constexpr double wake_frame_gap_seconds = 1.0 / 30;

struct RestFacts {
    double now = 0;         // seconds, any steady clock
    double last_input = 0;  // when the last input arrived
    bool animating = false; // something on the screen moves by itself
    bool never_rest = false;  // automation, benchmark and screenshot runs, a test pad script: frames count
};
// Milliseconds to wait before the next frame; 0: draw it at once.
int rest_wait_ms(const RestFacts& facts);

// Whether anything the launcher shows moves by itself now: a download or an
// apply under way, a disc check, the release check on the Update page, the
// finder's search or listing, the banner's fade-in, a text field's caret.
bool launcher_animating(double now);
