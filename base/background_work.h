// Work off the UI thread (a search, a folder's listing, a disc's look and
// hash, a release check, a download, a support file, a delete with retries),
// run on threads kept waiting between jobs: handing a job to a waiting
// thread is one wake-up, where starting a thread costs the frame that asks
// for it tens of microseconds natively and more under Wine.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

// Runs `work` on a waiting thread, or on a new one when every thread is busy
// (a job never waits for another). Nobody waits for it; the frame loop is
// woken once it has run, so its result shows at once.
//
// A new thread is let go before any work begins: a thread let go only after
// it has ended hands its bookkeeping back twice under MinGW's pthreads (once
// when let go, once as it finishes exiting), and the next thread started then
// shares another thread's identity: a join fails with "Resource deadlock
// avoided", seen at the launcher's exit.
void run_in_background(std::function<void()> work);

// A job its owner waits for (a disc's hash, which a new check must see end).
struct BackgroundTask {
    std::mutex lock;
    std::condition_variable ended;
    bool running = false;
};

// Runs `work` as run_in_background does and marks `task` running until it
// has. The task must outlive the work.
void run_task(BackgroundTask& task, std::function<void()> work);

// Returns once the task's work has run (at once when none runs).
void wait_for_task(BackgroundTask& task);
