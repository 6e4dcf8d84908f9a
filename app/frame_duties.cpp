#include "app/frame_duties.h"

#include "app/automation.h"
#include "disc/disc_check.h"
#include "imgui.h"
#include "pads/controllers.h"
#include "search/file_search.h"
#include "state/disc_choice.h"
#include "state/folder_status.h"
#include "state/launcher_state.h"
#include "state/save_policy.h"
#include "state/saved_files.h"
#include "support/crash_report.h"
#include "support/support_file.h"
#include "ui/finder.h"
#include "ui/pad_navigation.h"
#include "ui/shell_actions.h"
#include "ui/page_shell.h"
#include "update/download_apply.h"

void before_frame() {
    refresh_status();
    // baserom\'s image is looked at once the first frame is out: nothing is added before it.
    if (g_state.frame_count >= 1)
        check_baserom_disc();
    poll_disc_checks();
    finish_update();
    // Gone back: the launcher of the version laid back starts in its place,
    // and asks for the rebuild (the marker) as after an update.
    static bool restarted = false;
    if (g_state.went_back && g_state.update_state.load() == UpdateState::applied && !restarted) {
        restarted = true;
        restart_launcher();
        post_quit();  // also when it did not start: the player starts it by hand
    }
    crash_notice_frame();
}

void before_frame_while_minimised() { refresh_status(); }

void before_input() {
    controllers_before_frame(g_state.frame_count, game_is_running());
    follow_pad_style(controller_style());
}

bool run_automation_duties() {
    // In this order; the first run that ends ends the loop.
    if (play_self_test_frame(ImGui::GetTime()))
        return true;
    if (install_run_frame())
        return true;
    return update_self_test_frame();
}

void after_present() { auto_save_pass(ImGui::GetTime()); }

void frame_shown() {
    // The mods, read once the first frame is on screen (only the Mods page shows them).
    static bool mods_read = false;
    if (!mods_read) {
        mods_read = true;
        if (g_state.page != Page::mods || g_state.mod_list.empty())
            scan_mods();
    }
    // SDL's set-up takes a core for a tenth of a second: its thread starts
    // once the window's first frames (the slowest, with the fonts and the
    // banner going up) are on screen.
    const int32_t controllers_start_frame = 3;
    if (g_state.frame_count >= controllers_start_frame)
        start_controllers();
}

void at_exit_before_shutdown() {
    save_dirty_files();
    // Every thread of the launcher's own ends before main returns: an open
    // finder's search, a disc being hashed, a support file being written.
    close_finder();
    wait_for_file_searches(5.0);  // each ends within one image of being asked
    stop_disc_checks();
    wait_for_support_file();
    report_unfinished_update_test();
    stop_controllers();
    stop_update_for_exit(1500);
}

bool screenshot_run_due() {
    bool banner_settled =
        banner_alpha(g_state.banner_pending, g_state.banner_arrived_at, ImGui::GetTime()) >= 1.0f;
    return g_state.shot_request.set &&
           screenshot_due(g_state.frame_count, g_state.release_check_done.load(), banner_settled);
}
