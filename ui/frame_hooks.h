// What the frame loop does around drawing that is not the window's own:
// handed in by the program's top (app/), so the window knows nothing of the
// automation runs, the save policy, the controllers or the update.
#pragma once

struct FrameHooks {
    void (*before_frame)() = nullptr;                  // a frame is about to be drawn
    void (*before_frame_while_minimised)() = nullptr;  // a turn skipped while minimised
    void (*before_input)() = nullptr;     // before this frame's input is read: the controllers' view is taken
    bool (*after_render)() = nullptr;     // the automation duties; true ends the loop
    bool (*screenshot_due)() = nullptr;   // the screenshot run's picture is taken now
    void (*after_present)() = nullptr;
    void (*frame_shown)() = nullptr;      // Present put this frame on screen (not occluded, no error)
    void (*at_exit)() = nullptr;          // the loop has ended: dirty files written, threads stopped
    bool automation_requested = false;    // without a run, the benchmark quits after one frame
};
