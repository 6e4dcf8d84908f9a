// The finder's costs, headless and native:
// - draw_ui with the finder open on 10,000 listed images, against the empty
//   first-time page (target: at most 2);
// - the search of a generated tree of 100,000 files: its time, and the
//   longest frame drawn while it runs (the search must never hold a frame).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "search/file_search.h"
#include "state/launcher_state.h"
#include "tests/helpers/test_folder.h"
#include "tests/ui/pages/ui_driver.h"
#include "ui/finder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double microseconds_per_frame(UiDriver& ui, int frames) {
    for (int i = 0; i < 50; ++i)
        ui.frame();
    auto start = Clock::now();
    for (int i = 0; i < frames; ++i)
        ui.frame();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
}

// `count` files spread over folders of 100, one in `every` an image.
static void make_tree(const fs::path& root, int count, int every) {
    std::string header(64, '\0');
    header.replace(0, 6, "K4WM2T");
    header[0x1C] = (char)0xC2, header[0x1D] = 0x33, header[0x1E] = (char)0x9F, header[0x1F] = 0x3D;
    for (int i = 0; i < count; ++i) {
        fs::path folder = root / ("folder " + std::to_string(i / 1000)) / ("sub " + std::to_string(i / 100));
        if (i % 100 == 0)
            fs::create_directories(folder);
        bool image = i % every == 0;
        std::ofstream(folder / ("file " + std::to_string(i) + (image ? ".iso" : ".txt")), std::ios::binary)
            << (image ? header : std::string("x"));
    }
}

static void wait_until_searched(UiDriver& ui) {
    while (true) {
        ui.frame();
        if (ui.text.find("Looked at ") != std::string::npos)
            return;
    }
}

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 500;
    fs::path home = fresh_test_folder("zb finder bench");
    setenv("HOME", home.c_str(), 1);
    reset_ui_state();
    UiDriver ui;

    // 1. 10,000 images listed.
    make_tree(home / "Downloads", 10000, 1);
    ui.capture_text = false;
    double empty = microseconds_per_frame(ui, frames);
    ui.capture_text = true;
    open_finder(FinderKind::disc);
    wait_until_searched(ui);
    ui.capture_text = false;
    double listed = microseconds_per_frame(ui, frames);
    close_finder();
    double empty_again = microseconds_per_frame(ui, frames);
    double baseline = (empty + empty_again) / 2;
    std::printf("draw_ui, first-time page (%d frames each)\n", frames);
    std::printf("  without the finder:            %8.1f us/frame (before %.1f, after %.1f)\n", baseline, empty,
                empty_again);
    std::printf("  finder open, 10,000 images:    %8.1f us/frame\n", listed);
    std::printf("  ratio:                         %8.2f (target <= 2)\n", listed / baseline);

    // 2. A tree of 100,000 files, one in a hundred an image.
    fs::remove_all(home / "Downloads");
    make_tree(home / "Downloads", 100000, 100);
    std::vector<SearchRoot> roots = {{utf8_to_utf16((home / "Downloads").string()), 3}};
    FileSearch alone;
    auto start = Clock::now();
    search_files(&alone, FinderKind::disc, roots, {}, SearchLimits());
    double search_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("search of a generated tree of 100,000 files (1,000 images, 3 deep)\n");
    std::printf("  time:                          %8.1f ms (%zu entries, %zu found%s%s)\n", search_ms,
                alone.entries.load(), alone.found.size(), alone.stopped_why.empty() ? "" : "; ",
                alone.stopped_why.c_str());

    // The same search behind the open finder, frame by frame.
    ui.capture_text = true;
    open_finder(FinderKind::disc);
    double longest = 0, total = 0;
    int drawn = 0;
    while (true) {
        auto frame_start = Clock::now();
        ui.frame();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - frame_start).count();
        longest = std::max(longest, ms);
        total += ms;
        ++drawn;
        if (ui.text.find("Looked at ") != std::string::npos)
            break;
    }
    close_finder();
    std::printf("  frames drawn while it ran:     %8d (mean %.2f ms, longest %.2f ms)\n", drawn, total / drawn, longest);
    fs::remove_all(home);
    return 0;
}
