/*
 * Runs two check slots, one for the chosen image and one for the image in baserom, with g_state
 * holding their paths and verdicts. A start call hands a slot its path and its DiscCheck; after
 * that the verdict moves on through polling, and the two wait functions are loops around such
 * polls.
 */
#include "state/disc_choice.h"

#include <chrono>
#include <thread>

#include "disc/disc_check.h"
#include "state/launcher_state.h"

namespace {
void log_line(const std::string& line) { append_log_line(g_state.log, line); }
}  // namespace

void choose_disc_image(const std::wstring& path) {
    g_state.disc_image_path = path;
    start_slot_check(chosen_disc_slot, path, g_state.disc_check, log_line, g_state.frame_count);
}

void check_baserom_disc() {
    // Only the path is compared, so repeated calls start nothing while baserom_check still holds
    // it. An image that has gone leaves an empty path, which differs and is passed on too.
    if (g_state.baserom_check.path == g_state.baserom_disc_path)
        return;
    start_slot_check(baserom_disc_slot, g_state.baserom_disc_path, g_state.baserom_check, log_line,
                     g_state.frame_count);
}

void poll_disc_checks() {
    poll_slot_check(chosen_disc_slot, g_state.disc_check, g_state.frame_count);
    poll_slot_check(baserom_disc_slot, g_state.baserom_check, g_state.frame_count);
}

void cancel_disc_check() { cancel_slot_check(chosen_disc_slot, g_state.disc_check); }

void stop_disc_checks() {
    stop_slot_check(chosen_disc_slot);
    stop_slot_check(baserom_disc_slot);
}

bool wait_for_disc_looks(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        poll_disc_checks();
        if (!slot_is_looking(chosen_disc_slot) && !slot_is_looking(baserom_disc_slot))
            return true;
        // Tested after the poll, so even with 0 seconds each slot is polled once.
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool wait_for_disc_checks(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        poll_slot_check(chosen_disc_slot, g_state.disc_check, g_state.frame_count, true);
        poll_slot_check(baserom_disc_slot, g_state.baserom_check, g_state.frame_count, true);
        // Reads the status in g_state, not the slot, so a check counts as ended only when a poll
        // has moved it off checking.
        if (g_state.disc_check.status != DiscStatus::checking && g_state.baserom_check.status != DiscStatus::checking)
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
