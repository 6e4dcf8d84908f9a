/*
 * Raises a flag while a frame is drawn and lets workers sleep on a condition variable until it
 * drops; with cores enough, or an unknown count (0), all three calls do nothing.
 */
#include "base/give_way.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> drawing{false};
std::mutex mutex;
std::condition_variable ended;

bool gives_way() {
    static const bool few = few_cores(std::thread::hardware_concurrency());
    return few;
}

}  // namespace

bool few_cores(unsigned cores) { return cores > 0 && cores <= give_way_at_most_cores; }

void frame_drawing_started() {
    if (gives_way())
        drawing = true;
}

void frame_drawing_ended() {
    if (!gives_way())
        return;
    {
        // The flag drops under the lock, so a worker that has just found it raised is already
        // waiting when the notice comes.
        std::lock_guard<std::mutex> lock(mutex);
        drawing = false;
    }
    ended.notify_all();
}

void give_way_to_frames(int most_ms) {
    if (!gives_way() || !drawing)
        return;
    std::unique_lock<std::mutex> lock(mutex);
    ended.wait_for(lock, std::chrono::milliseconds(most_ms), [] { return !drawing.load(); });
}
