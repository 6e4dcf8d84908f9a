#include "base/detached_thread.h"

#include <future>
#include <memory>
#include <thread>

void start_detached_thread(std::function<void()> work) {
    auto let_go = std::make_shared<std::promise<void>>();
    std::shared_future<void> was_let_go = let_go->get_future().share();
    std::thread thread([work = std::move(work), was_let_go] {
        was_let_go.wait();
        work();
    });
    thread.detach();
    let_go->set_value();
}
