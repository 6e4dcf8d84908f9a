#include "base/detached_thread.h"

#include "base/platform.h"

#include <future>
#include <memory>
#include <thread>

void start_detached_thread(std::function<void()> work) {
    auto let_go = std::make_shared<std::promise<void>>();
    std::shared_future<void> was_let_go = let_go->get_future().share();
    std::thread thread([work = std::move(work), was_let_go] {
        was_let_go.wait();
        work();
        wake_frame_loop();  // its result (a release check, a download's end...) shows at once
    });
    thread.detach();
    let_go->set_value();
}
