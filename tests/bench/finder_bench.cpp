// The finder's costs, headless and native:
// - draw_ui with the finder open on 10,000 listed images, against the empty
//   first-time page (target: at most 2);
// - the search of a generated tree of 100,000 files: its time, and the
//   worst frame and the frames' 99th percentile while it runs, against the
//   same finder drawn with the search done (target: at most 1.5 each);
// - the worst frame and the 99th percentile of 200 frames when, in one of
//   them, the finder is closed over 2,000 sparse images or over a crafted
//   one, Browse folders opens a folder of 10,000 images, baserom\ holds a
//   crafted image, or an image is chosen over another, against the same
//   200 frames with an empty job handed to a background thread in that
//   frame, which each case also does (target: at most 1.5 each); and that
//   hand-over against nothing, which shows what the system's wake-up of a
//   thread costs.
// Frames are counted after the first ten of each run. scripts/bench.sh runs
// it once on all cores and once pinned to two (taskset).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <functional>
#include <vector>

#include "base/background_work.h"
#include "base/paths.h"
#include "search/file_search.h"
#include "state/disc_choice.h"
#include "state/launcher_state.h"
#include "tests/helpers/disc_fixture.h"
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

const int frames_not_counted = 10;

// Frame times in microseconds, after the first ten: the worst and the 99th percentile.
struct FrameTimes {
    std::vector<double> us;
    double worst() {
        std::sort(us.begin(), us.end());
        return us.empty() ? 0 : us.back();
    }
    double p99() {
        std::sort(us.begin(), us.end());
        return us.empty() ? 0 : us[us.size() * 99 / 100];
    }
};

// `frames` frames, `during` called inside frame `at`'s time before it is
// drawn, as the frame loop's duties are.
static FrameTimes frame_times(UiDriver& ui, int frames, int at, const std::function<void()>& during) {
    FrameTimes times;
    for (int i = 0; i < frames; ++i) {
        auto start = Clock::now();
        if (i == at && during)
            during();
        ui.frame();
        if (i >= frames_not_counted)
            times.us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return times;
}

// The medians of the runs' worst frames and of their 99th percentiles.
struct Figures {
    double worst = 0, p99 = 0;
};

static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

static Figures median_figures(std::vector<FrameTimes> runs) {
    std::vector<double> worst, p99;
    for (FrameTimes& run : runs)
        worst.push_back(run.worst()), p99.push_back(run.p99());
    return {median(worst), median(p99)};
}

static void print_baseline_row(const char* what, Figures baseline) {
    std::printf("  %-44s %8.1f us %8.1f us\n", what, baseline.worst, baseline.p99);
}

static void print_ratio_row(const char* what, Figures work, Figures baseline) {
    std::printf("  %-44s %8.1f us %8.1f us   ratio %.2f / %.2f (target <= 1.5 each)\n", what, work.worst, work.p99,
                work.worst / baseline.worst, work.p99 / baseline.p99);
}

const int repeats = 5;  // each row: the medians of as many runs
// A case's frames take tens of microseconds, where the machine's own noise
// moves a run's worst frame by half: more runs for a steady median.
const int case_repeats = 11;

// An image whose file table holds `depth` folders, each inside the one before.
static std::string crafted_image(uint32_t depth) {
    std::string table(12, '\0');
    put_be32(table, 0, 0);
    table[0] = 1;
    put_be32(table, 8, depth + 1);
    for (uint32_t i = 1; i <= depth; ++i) {
        std::string entry(12, '\0');
        put_be32(entry, 0, 1);
        entry[0] = 1;
        put_be32(entry, 4, i - 1);
        put_be32(entry, 8, depth + 1);
        table += entry;
    }
    table += std::string(1, '\0') + "d" + std::string(1, '\0');
    std::string image = gamecube_image().substr(0, 0x2600) + table;
    put_be32(image, 0x428, (uint32_t)table.size());
    return image;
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

    // The same search behind the open finder, frame by frame, against the
    // same finder once the search is done.
    // (Without the text captured: capturing draws every row.)
    ui.capture_text = false;
    std::vector<FrameTimes> searching_runs, searched_runs;
    size_t drawn = 0;
    for (int run = 0; run < repeats; ++run) {
        open_finder(FinderKind::disc);
        FrameTimes searching;
        for (int i = 0; i < frames_not_counted || finder_search_running(); ++i) {
            auto frame_start = Clock::now();
            ui.frame();
            if (i >= frames_not_counted)
                searching.us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - frame_start).count());
        }
        drawn += searching.us.size();
        searched_runs.push_back(
            frame_times(ui, std::max<int>(200, (int)searching.us.size() + frames_not_counted), -1, nullptr));
        searching_runs.push_back(std::move(searching));
        close_finder();
        wait_for_file_searches(60);
    }
    ui.capture_text = true;
    std::printf("  frames drawn while it ran:     %8zu a search after the first ten (median of %d searches below)\n",
                drawn / repeats, repeats);
    Figures searched = median_figures(searched_runs);
    print_baseline_row("the search done (baseline): worst, p99", searched);
    print_ratio_row("while it searches", median_figures(searching_runs), searched);
    fs::remove_all(home / "Downloads");

    // 3. The longest frame gap with each look the UI thread once made itself.
    ui.capture_text = false;
    ui.wait_for_disc_looks_first = false;  // the frames are timed as they are
    fs::path sparse = home / "Downloads" / "2,000 sparse";
    for (int i = 0; i < 2000; ++i)
        write_image(sparse / ("disc " + std::to_string(i) + ".iso"), std::string(64, '\0'), full_disc_size);
    fs::path ten_thousand = home / "Downloads" / "10,000 images";
    for (int i = 0; i < 10000; ++i)
        write_image(ten_thousand / ("image " + std::to_string(i) + ".iso"), gamecube_image());
    fs::path port = home / "port";
    write_image(port / "baserom" / "crafted.iso", crafted_image(60000));
    write_image(home / "crafted" / "crafted.iso", crafted_image(60000));
    write_image(home / "chosen" / "Zarvel Brimlet.iso", gamecube_image());
    write_image(home / "chosen" / "Zarvel Brimlet (2).iso", gamecube_image());
    set_port_folder(utf8_to_utf16(port.string()));
    const int gap_frames = 200, at = 100;
    struct Case {
        const char* what;
        std::function<void()> before, during;
    };
    const Case cases[] = {
        {"an empty job handed to the background", nullptr, [] { run_in_background([] {}); }},
        {"closing the finder over 2,000 sparse images",
         [&] { setenv("HOME", (home / "Downloads").c_str(), 1), open_finder(FinderKind::disc); },
         [] { close_finder(); }},
        {"closing the finder over a crafted image",
         [&] { setenv("HOME", (home / "crafted").c_str(), 1), open_finder(FinderKind::disc); },
         [] { close_finder(); }},
        {"Browse folders into 10,000 images",
         [&] { setenv("HOME", (home / "chosen").c_str(), 1), open_finder(FinderKind::disc); },
         [&] { browse_finder_to(utf8_to_utf16(ten_thousand.string())); }},
        {"a crafted image in baserom\\", [&] { g_state.baserom_disc_path = utf8_to_utf16((port / "baserom" / "crafted.iso").string()); },
         [] { check_baserom_disc(); }},
        // Over an image chosen before, so that the page shows as much before
        // the case as after it (a first choice adds the disc's lines, which
        // cost every later frame more).
        {"an image chosen over another",
         [&] {
             choose_disc_image(utf8_to_utf16((home / "chosen" / "Zarvel Brimlet.iso").string()));
             wait_for_disc_checks(60);
         },
         [&] { choose_disc_image(utf8_to_utf16((home / "chosen" / "Zarvel Brimlet (2).iso").string())); }},
    };
    std::printf("the worst frame and the 99th percentile of %d frames after the first ten, native (the case in "
                "frame %d; medians of %d runs, interleaved)\n",
                gap_frames - frames_not_counted, at, case_repeats);
    // Each case hands its work to a waiting thread, and the system's wake-up
    // of that thread costs the frame 10-25 us here, more than a headless
    // frame takes: the first row shows it against nothing; each case is held
    // against the same run with an empty job handed over in its frame, so
    // what the case itself does on the UI thread shows.
    // (A page that shows more after the case, as one with a chosen image
    // does, costs its later frames more: the 99th percentile sees that too.)
    auto hand_over_nothing = [] { run_in_background([] {}); };
    auto run_case = [&](const Case& c, const std::function<void()>& during) {
        if (c.before)
            c.before();
        for (int f = 0; f < 5; ++f)  // the finder's first frames are its own
            ui.frame();
        FrameTimes times = frame_times(ui, gap_frames, at, during);
        close_finder();
        wait_for_file_searches(60);
        wait_for_disc_checks(60);
        stop_disc_checks();
        g_state.disc_check = DiscCheck();
        g_state.baserom_check = DiscCheck();
        g_state.disc_image_path.clear();
        return times;
    };
    const size_t case_count = sizeof(cases) / sizeof(cases[0]);
    std::vector<std::vector<FrameTimes>> without(case_count), with_it(case_count);
    for (int run = 0; run < case_repeats; ++run)
        for (size_t i = 0; i < case_count; ++i) {
            without[i].push_back(run_case(cases[i], i == 0 ? nullptr : std::function<void()>(hand_over_nothing)));
            with_it[i].push_back(run_case(cases[i], cases[i].during));
        }
    for (size_t i = 0; i < case_count; ++i) {
        Figures baseline = median_figures(without[i]);
        Figures work = median_figures(with_it[i]);
        if (i == 0) {
            std::printf("  %-44s %8.1f us %8.1f us   (baseline: the same run without it)\n", cases[i].what,
                        baseline.worst, baseline.p99);
            std::printf("  %-44s %8.1f us %8.1f us   ratio %.2f / %.2f (no target: the system's wake-up)\n",
                        "    with it", work.worst, work.p99, work.worst / baseline.worst, work.p99 / baseline.p99);
            continue;
        }
        std::printf("  %-44s %8.1f us %8.1f us   (baseline: the same run, an empty job handed over)\n",
                    cases[i].what, baseline.worst, baseline.p99);
        print_ratio_row("    with it", work, baseline);
    }
    fs::remove_all(home);
    return 0;
}
