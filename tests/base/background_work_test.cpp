#include "base/background_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits up to `limit` for `done`, as a loaded machine may need.
template <typename Done>
bool within(std::chrono::seconds limit, Done done) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace

// Jobs that each wait for all the others run side by side: none waits for a
// busy thread. Twice over, so the second burst runs on the threads the first
// left waiting (and on new ones for the rest).
TEST(BackgroundWork, EveryJobRunsAtOnceEvenWhenEveryThreadIsBusy) {
    for (int burst = 0; burst < 2; ++burst) {
        const int jobs = 12;
        std::atomic<int> started{0}, finished{0};
        std::atomic<bool> all_started{false};
        for (int i = 0; i < jobs; ++i)
            run_in_background([&] {
                if (++started == jobs)
                    all_started = true;
                within(std::chrono::seconds(60), [&] { return all_started.load(); });
                ++finished;
            });
        ASSERT_TRUE(within(std::chrono::seconds(60), [&] { return finished.load() == jobs; }))
            << "burst " << burst << ": " << started.load() << " of " << jobs << " started";
        EXPECT_TRUE(all_started.load());
    }
}

TEST(BackgroundWork, WaitingForATaskReturnsOnceItsWorkHasRun) {
    BackgroundTask task;
    wait_for_task(task);  // none ran yet: at once

    int result = 0;  // no atomic: the wait orders it
    std::atomic<bool> go{false};
    run_task(task, [&] {
        within(std::chrono::seconds(60), [&] { return go.load(); });
        result = 42;
    });
    {
        std::lock_guard<std::mutex> hold(task.lock);
        EXPECT_TRUE(task.running);
    }
    go = true;
    wait_for_task(task);
    EXPECT_EQ(result, 42);

    // The same task again, as a disc's slot runs one hash after another.
    run_task(task, [&] { result = 7; });
    wait_for_task(task);
    EXPECT_EQ(result, 7);
}
