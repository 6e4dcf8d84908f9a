// Cost of draw_ui per frame, headless: the Play page during a build with a
// full log (2000 lines of 200 bytes) against the same page with an empty log,
// measured in the same run. Prints both and their ratio (target: at most 2).
// Then the Mods page with 1,000 mods against 10 (target: at most 1.2).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "state/launcher_state.h"
#include "tests/ui/pages/ui_driver.h"

static double microseconds_per_frame(UiDriver& ui, int frames) {
    for (int i = 0; i < 50; ++i)
        ui.frame();  // warm up: fonts, windows, scroll position
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        ui.frame();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / frames;
}

static void fill_mods(size_t count) {
    g_state.mod_list.clear();
    for (size_t i = 0; i < count; ++i)
        g_state.mod_list.push_back({"mod " + std::to_string(i), "A mod with a title of some length, number " +
                                                                     std::to_string(i), i % 3 != 0});
}

static void fill_log(size_t lines) {
    std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
    g_state.log.lines.assign(lines, std::string(200, 'x'));
    g_state.log.step_text = "3/7 Copying files";
}

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    reset_ui_state();
    g_state.setup_state = Running;
    UiDriver ui;
    ui.capture_text = false;  // the tests' text capture would draw every log line
    fill_log(0);
    double empty = microseconds_per_frame(ui, frames);
    fill_log(2000);
    double full = microseconds_per_frame(ui, frames);
    fill_log(0);
    double empty_again = microseconds_per_frame(ui, frames);
    double baseline = (empty + empty_again) / 2;
    std::printf("draw_ui, Play page while building (%d frames each)\n", frames);
    std::printf("  empty log:           %8.1f us/frame (before %.1f, after %.1f)\n", baseline, empty, empty_again);
    std::printf("  2000 x 200-byte log: %8.1f us/frame\n", full);
    std::printf("  ratio full/empty:    %8.2f (target <= 2)\n", full / baseline);

    g_state.setup_state = Idle;
    g_state.page = Page::mods;
    fill_mods(10);
    double few = microseconds_per_frame(ui, frames);
    fill_mods(1000);
    double many = microseconds_per_frame(ui, frames);
    fill_mods(10);
    double few_again = microseconds_per_frame(ui, frames);
    double few_baseline = (few + few_again) / 2;
    std::printf("draw_ui, Mods page (%d frames each)\n", frames);
    std::printf("  10 mods:             %8.1f us/frame (before %.1f, after %.1f)\n", few_baseline, few, few_again);
    std::printf("  1,000 mods:          %8.1f us/frame\n", many);
    std::printf("  ratio 1,000/10:      %8.2f (target <= 1.2)\n", many / few_baseline);
    return 0;
}
