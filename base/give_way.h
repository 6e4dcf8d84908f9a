// Long background work (hashing a disc image) that waits while a frame is
// being drawn when the launcher has few cores to itself. Windows lowers such
// a thread's priority (lower_this_threads_priority), but Wine lets priorities
// go, so on two cores the hash took a third of the frames' time: frames took
// 44 ms instead of 19 under Wine with the software renderer.
#pragma once

// The frame loop: around the work of each frame (from its start to Present).
void frame_drawing_started();
void frame_drawing_ended();

// A background worker between two pieces of its work: returns at once when
// there are cores enough, else once the frame being drawn is out (at most
// `most_ms` later, so the work never stops while frames keep coming).
void give_way_to_frames(int most_ms = 50);

// Whether the workers give way: with at most this many cores (the hash, its
// reader and the frames each want one).
const unsigned give_way_at_most_cores = 3;
bool few_cores(unsigned cores);
