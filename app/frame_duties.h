// What the frame loop does around drawing, apart from the window itself:
// noticing ended runs, the automation duties and the save policy.
#pragma once

// Before a frame is drawn: the end of a setup or game run.
void before_frame();
// On the turns skipped while the window is minimised.
void before_frame_while_minimised();
// Before the frame's input is read: the controllers' view and the labels it brings.
void before_input();
// After the frame is rendered: play self-test, install run, update self-test.
// True when a run has ended and the loop must stop.
bool run_automation_duties();
// After Present: the auto-save pass.
void after_present();
// A frame reached the screen: the controllers start after the first few.
void frame_shown();
// When the loop has ended: dirty files are written, the launcher's own
// threads end (the finder, the disc check, the support file, the
// controllers, the update).
void at_exit_before_shutdown();

// The shot run's picture is due in this frame (screenshot_due on the state).
bool screenshot_run_due();
