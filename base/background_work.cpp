#include "base/background_work.h"

#include "base/platform.h"

#include <deque>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace {

// Threads beyond as many waiting end: a burst of jobs (searches started and
// cancelled by a player opening and closing the finder) leaves few behind.
const size_t most_waiting = 8;

struct Pool {
    std::mutex lock;
    std::condition_variable work_came;
    std::deque<std::function<void()>> jobs;
    size_t waiting = 0;  // threads waiting for a job
};

// Never destroyed: a waiting thread holds it to the process's end.
Pool& pool() {
    static Pool* instance = new Pool;
    return *instance;
}

void serve(Pool& p, std::function<void()> first) {
    std::function<void()> work = std::move(first);
    for (;;) {
        work();
        work = nullptr;  // what it holds goes now, not when the next job comes
        wake_frame_loop();
        std::unique_lock<std::mutex> hold(p.lock);
        if (p.waiting >= most_waiting)
            return;
        ++p.waiting;
        p.work_came.wait(hold, [&p] { return !p.jobs.empty(); });
        work = std::move(p.jobs.front());
        p.jobs.pop_front();
    }
}

void start_thread(std::function<void()> work) {
    auto let_go = std::make_shared<std::promise<void>>();
    std::shared_future<void> was_let_go = let_go->get_future().share();
    std::thread thread([work = std::move(work), was_let_go]() mutable {
        was_let_go.wait();
        serve(pool(), std::move(work));
    });
    thread.detach();
    let_go->set_value();
}

}  // namespace

void run_in_background(std::function<void()> work) {
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (p.waiting > 0) {
            // The count goes down here, not when the thread wakes: a second
            // job right after must not count the same thread again.
            --p.waiting;
            p.jobs.push_back(std::move(work));
            p.work_came.notify_one();
            return;
        }
    }
    start_thread(std::move(work));
}

void run_task(BackgroundTask& task, std::function<void()> work) {
    {
        std::lock_guard<std::mutex> hold(task.lock);
        task.running = true;
    }
    run_in_background([&task, work = std::move(work)] {
        work();
        std::lock_guard<std::mutex> hold(task.lock);
        task.running = false;
        task.ended.notify_all();
    });
}

void wait_for_task(BackgroundTask& task) {
    std::unique_lock<std::mutex> hold(task.lock);
    task.ended.wait(hold, [&task] { return !task.running; });
}
