#include "pads/controllers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/paths.h"
#include "base/platform.h"
#include "pads/pad_script.h"
#include "pads/sdl_pads.h"
#include "pads/virtual_pad.h"
#include "state/launcher_state.h"
#include "state/startup_rules.h"

namespace {

const int slot_count = 4;

// What the thread saw, handed to the UI thread under the lock.
struct PadView {
    bool connected[slot_count] = {false, false, false, false};
    PadReading readings[slot_count];
    // Buttons and trigger values seen since the UI last took the view.
    uint32_t pressed_since[slot_count] = {0, 0, 0, 0};
    std::vector<std::string> names;
    PadStyle style = PadStyle::xbox;
};

struct Controllers {
    bool started = false;  // UI thread: start_controllers has run
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;           // under lock
    bool game_running = false;   // under lock
    int32_t frame = 0;           // under lock
    bool new_frame = false;      // under lock
    PadView seen;                // under lock
    int32_t handled_frame = -1;  // under lock: the latest frame the thread has been through
    std::condition_variable handled;  // notified as handled_frame moves
    PadView this_frame;          // UI thread only

    // The thread's own.
    VirtualPad test_pad;
    std::vector<PadScriptStep> script;
    int32_t script_done_to = -1;
};

Controllers& controllers() {
    static Controllers instance;
    return instance;
}

uint32_t merge_pressed(uint32_t was, uint32_t now) {
    uint32_t buttons = (was | now) & 0xFFFF;
    uint32_t left = std::max((was >> 16) & 0xFF, (now >> 16) & 0xFF);
    uint32_t right = std::max(was >> 24, now >> 24);
    return buttons | left << 16 | right << 24;
}

// The usual convention of SDL games: extra mappings beside the program.
void add_port_mappings() {
    std::wstring path = root_path(L"gamecontrollerdb.txt");
    uint64_t size = 0;
    if (!file_size(path, &size) || folder_exists(path))
        return;
    if (size > mappings_file_limit) {
        append_log_line(g_state.log, "gamecontrollerdb.txt is larger than 4 MiB: its controller mappings are not used.");
        return;
    }
    std::string mappings = read_whole_file(path);
    if (mappings.empty())
        return;
    int added = add_pad_mappings(mappings);
    if (added < 0)
        append_log_line(g_state.log, "gamecontrollerdb.txt could not be read: its controller mappings are not used.");
    else
        append_log_line(g_state.log, "gamecontrollerdb.txt: " + std::to_string(added) + " controller mapping" +
                                         (added == 1 ? "" : "s") + " for this system taken in.");
}

// ZB_TEST_PAD_SCRIPT=<file>: one virtual controller plays the file. Any
// problem is told on standard error and leaves the launcher without it.
void attach_test_pad(Controllers& c) {
    std::wstring path;
    if (!get_env_wide(L"ZB_TEST_PAD_SCRIPT", &path))
        return;
    std::string where = "ZB_TEST_PAD_SCRIPT: " + utf16_to_utf8(path) + ": ";
    uint64_t size = 0;
    if (path.empty() || folder_exists(path) || !file_size(path, &size)) {
        write_standard_error(where + "cannot read the file; no test controller\n");
        return;
    }
    std::string error;
    if (!parse_pad_script(read_whole_file(path), &c.script, &error)) {
        write_standard_error(where + error + "; no test controller\n");
        return;
    }
    c.test_pad = attach_virtual_pad("Test Controller", &error);
    if (c.test_pad.id == 0) {
        write_standard_error(where + "SDL could not attach a virtual controller (" + error + ")\n");
        c.script.clear();
    }
}

bool start_sdl(Controllers& c) {
    std::string problem;
    if (!open_pads(&problem)) {
        append_log_line(g_state.log, "Controllers cannot be read: " + problem);
        return false;
    }
    add_port_mappings();
    attach_test_pad(c);
    return true;
}

void stop_sdl(Controllers& c) {
    detach_virtual_pad(&c.test_pad);
    close_pads();
}

// Each step of the knob's script up to `frame`, in order, so that a short
// press is never skipped when this thread falls behind.
void play_script_to(Controllers& c, int32_t frame, PadView* view) {
    if (c.test_pad.id == 0)
        return;
    for (const PadScriptStep& step : c.script) {
        if (step.frame <= c.script_done_to || step.frame > frame)
            continue;
        set_virtual_pad_buttons(c.test_pad, step.held);
        update_pads();
        for (int slot = 0; slot < slot_count; ++slot) {
            PadReading reading;
            if (sdl_read_pad(slot, &reading))
                view->pressed_since[slot] = merge_pressed(view->pressed_since[slot], reading.word);
        }
    }
    c.script_done_to = frame;
}

void look_at_pads(PadView* view) {
    update_pads();
    for (int slot = 0; slot < slot_count; ++slot) {
        view->connected[slot] = sdl_read_pad(slot, &view->readings[slot]);
        if (view->connected[slot])
            view->pressed_since[slot] = merge_pressed(view->pressed_since[slot], view->readings[slot].word);
    }
    view->names = connected_pad_names();
    view->style = sdl_pad_style(0);
}

// Something the window shows or answers differs: a press, a stick, a pad
// plugged in or out.
bool view_changed(const PadView& before, const PadView& now) {
    if (before.names != now.names)
        return true;
    for (int slot = 0; slot < slot_count; ++slot) {
        const PadReading& a = before.readings[slot];
        const PadReading& b = now.readings[slot];
        if (before.connected[slot] != now.connected[slot] || now.pressed_since[slot] != 0 || a.word != b.word ||
            (a.stick_x > 16000) != (b.stick_x > 16000) || (a.stick_x < -16000) != (b.stick_x < -16000) ||
            (a.stick_y > 16000) != (b.stick_y > 16000) || (a.stick_y < -16000) != (b.stick_y < -16000) ||
            (a.right_stick_y > 16000) != (b.right_stick_y > 16000) ||
            (a.right_stick_y < -16000) != (b.right_stick_y < -16000))
            return true;
    }
    return false;
}

void controllers_thread() {
    Controllers& c = controllers();
    // SDL starts once (not under a running game) and stays up to the exit.
    bool sdl_up = false, sdl_failed = false;
    int32_t frame = -1;
    // Each turn ends with the frame it was for handled (the tests wait for it).
    auto handled = [&c, &frame] {
        std::lock_guard<std::mutex> hold(c.lock);
        c.handled_frame = frame;
        c.handled.notify_all();
    };
    for (;;) {
        bool game_running;
        {
            std::unique_lock<std::mutex> hold(c.lock);
            // Woken by each frame; while the window rests (no frames) a beat of
            // its own reads the pads, and a change wakes the window.
            c.wake.wait_for(hold, std::chrono::milliseconds(50), [&] { return c.stop || c.new_frame; });
            if (c.stop)
                break;
            c.new_frame = false;
            game_running = c.game_running;
            frame = c.frame;
        }
        if (sdl_up)
            hold_back_pads(game_running);
        if (!game_running && !sdl_up && !sdl_failed) {
            sdl_up = start_sdl(c);
            sdl_failed = !sdl_up;
            // The pad holds what the script holds at this frame; the steps before are past.
            if (c.test_pad.id != 0)
                set_virtual_pad_buttons(c.test_pad, pad_script_held_at(c.script, frame));
            c.script_done_to = frame;
        }
        if (!sdl_up) {
            c.script_done_to = frame;  // no pad to press while SDL is down
            handled();
            continue;
        }
        if (game_running) {
            // No pad is read under the game: the script's steps meanwhile are
            // past, but what they leave held is held (a press whose release
            // fell under the game is let go, not held into the next page).
            if (c.test_pad.id != 0)
                set_virtual_pad_buttons(c.test_pad, pad_script_held_at(c.script, frame));
            c.script_done_to = frame;
            {
                std::lock_guard<std::mutex> hold(c.lock);
                c.seen = PadView();
            }
            handled();
            continue;
        }
        PadView view;
        play_script_to(c, frame, &view);
        look_at_pads(&view);
        std::lock_guard<std::mutex> hold(c.lock);
        if (view_changed(c.seen, view))
            wake_frame_loop();
        // Presses the UI has not taken yet stay with the new view.
        for (int slot = 0; slot < slot_count; ++slot)
            view.pressed_since[slot] = merge_pressed(c.seen.pressed_since[slot], view.pressed_since[slot]);
        c.seen = view;
        c.handled_frame = frame;
        c.handled.notify_all();
    }
    // Under a running game SDL is not shut down: its close would write to
    // the pads the game holds (a Switch pad back to simple reports); the
    // process's end closes the handles without a word to the pads.
    bool game_running_at_exit;
    {
        std::lock_guard<std::mutex> hold(c.lock);
        game_running_at_exit = c.game_running;
    }
    if (sdl_up && !game_running_at_exit)
        stop_sdl(c);
}

}  // namespace

void start_controllers() {
    Controllers& c = controllers();
    if (c.started)
        return;  // called after every frame: the knob is read once
    c.started = true;
    if (bench_leaves_out("controllers"))
        return;
    c.stop = false;
    c.handled_frame = -1;
    c.thread = std::thread(controllers_thread);
}

void controllers_before_frame(int32_t frame, bool game_running) {
    Controllers& c = controllers();
    std::lock_guard<std::mutex> hold(c.lock);
    c.frame = frame;
    c.game_running = game_running;
    c.new_frame = true;
    c.this_frame = c.seen;
    for (int slot = 0; slot < slot_count; ++slot) {
        if (c.this_frame.connected[slot])
            c.this_frame.readings[slot].word = merge_pressed(c.seen.pressed_since[slot], c.seen.readings[slot].word);
        c.seen.pressed_since[slot] = 0;
    }
    c.wake.notify_one();
}

void stop_controllers() {
    Controllers& c = controllers();
    if (c.thread.joinable()) {
        {
            std::lock_guard<std::mutex> hold(c.lock);
            c.stop = true;
        }
        c.wake.notify_one();
        c.thread.join();
    }
    c.seen = PadView();
    c.this_frame = PadView();
    c.script.clear();
    c.started = false;
    c.script_done_to = -1;
    c.new_frame = false;
    c.game_running = false;
}

bool read_controller(int slot, PadReading* reading) {
    const Controllers& c = controllers();
    if (slot < 0 || slot >= slot_count || !c.this_frame.connected[slot])
        return false;
    *reading = c.this_frame.readings[slot];
    return true;
}

std::vector<std::string> controller_names() { return controllers().this_frame.names; }

bool wait_for_controller_frame(int32_t frame, double seconds) {
    Controllers& c = controllers();
    std::unique_lock<std::mutex> hold(c.lock);
    return c.handled.wait_for(hold, std::chrono::duration<double>(seconds),
                              [&] { return c.handled_frame >= frame || !c.thread.joinable(); });
}

PadStyle controller_style() { return controllers().this_frame.style; }

void set_controller_view(const std::vector<std::string>& names, PadStyle style) {
    controllers().this_frame.names = names;
    controllers().this_frame.style = style;
}
