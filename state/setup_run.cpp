/*
 * Starts the setup script as a child process from what g_state holds, and keeps the clock, stop
 * request and state of that run there. Both start functions note the disc image and then go
 * through run_setup, which backs up the saves, records the command line and launches the child.
 * stop_build and build_seconds act on that same run and do nothing, or give zero, when none is
 * running.
 */
#include "state/setup_run.h"

#include <chrono>

#include "base/paths.h"
#include "base/platform.h"
#include "process/child_process.h"
#include "process/sd_cards.h"
#include "state/backup_duties.h"
#include "state/launcher_state.h"

// The port folder is the working folder of every run, so the script is named
// relative to it: Windows PowerShell 5.1 reads a -File path as a wildcard
// pattern, and a port folder such as "Zarvel Brimlet [PC]" would fail the
// setup or run another copy's script.
const wchar_t* const setup_script_in_port = L"setup\\setup.ps1";

SetupInputs setup_inputs_from_state() {
    SetupInputs inputs;
    inputs.mode = g_state.mode;
    inputs.script_path = setup_script_in_port;
    inputs.disc_image_path = g_state.disc_image_path;
    inputs.sd_root = g_state.sd_root;
    inputs.copy_disc_to_sd = g_state.copy_disc_to_sd;
    inputs.home_icon = g_state.home_icon;
    inputs.prod_keys_path = g_state.prod_keys_path;
    inputs.use_own_icon = g_state.use_own_icon;
    inputs.icon_path = g_state.icon_path;
    inputs.install_on_phone = g_state.install_on_phone;
    return inputs;
}

// Can be called again at any time: the list of candidates is replaced, but an SD root or keys path
// already set is kept. The keys path is filled in when the file exists, and stays empty otherwise.
void scan_sd_cards() {
    DriveFacts facts{logical_drives(), drive_type, path_exists};
    g_state.sd_candidates = find_sd_candidates(facts);
    if (g_state.sd_root.empty() && !g_state.sd_candidates.empty())
        g_state.sd_root = g_state.sd_candidates[0];
    if (g_state.prod_keys_path.empty()) {
        std::wstring profile;
        if (get_env_wide(L"USERPROFILE", &profile)) {
            std::wstring keys = profile + L"\\.switch\\prod.keys";
            if (path_exists(keys))
                g_state.prod_keys_path = keys;
        }
    }
}

std::wstring last_setup_path() { return root_path(L"build\\launcher\\last_setup.txt"); }

static void run_setup(const std::wstring& command, const char* running_text) {
    // The reset comes before the backup, or it would wipe the backup's line from the log.
    reset_log_for_setup(g_state.log, "Starting the setup...");
    // The saves first, outside the folder the build works in; a failure is
    // told and the build goes on.
    BackupOutcome backup = back_up_before("before a build");
    if (backup.made || backup.failed)
        append_log_line(g_state.log, backup.line);
    // Kept for the support file, which a player may save after a restart.
    create_folder(root_path(L"build"));
    create_folder(root_path(L"build\\launcher"));
    write_file_replacing(last_setup_path(), utf16_to_utf8(command) + "\r\n");
    bool started = run_child(g_state.setup_process, command, {{L"ZB_NOPAUSE", L"1"}}, true, true,
                             [](const std::string& line) { append_log_line(g_state.log, line); });
    if (started) {
        // Clears a stop asked for during an earlier run, so that this run's end is not taken for a
        // stopped one.
        g_state.setup_stop_asked = false;
        g_state.setup_started_at = build_clock();
        g_state.setup_state = Running;
        g_state.status_text = running_text;
    } else {
        g_state.setup_state = Failed;
        g_state.status_text = "Could not start the setup (PowerShell).";
    }
}

void start_setup() {
    g_state.build_disc_path = g_state.disc_image_path;
    run_setup(installer_setup_command(setup_inputs_from_state()), "Building...");
}

void start_pc_setup(const std::wstring& disc_image_path) {
    g_state.build_disc_path = disc_image_path;
    run_setup(pc_setup_command(setup_script_in_port, disc_image_path), "Installing...");
}

// The steady clock's zero is arbitrary, so a single value means nothing and the difference of two
// is what counts. Changing the system time does not disturb it.
double build_clock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double build_seconds() { return setup_is_running() ? build_clock() - g_state.setup_started_at : 0.0; }

void stop_build() {
    if (!setup_is_running())
        return;
    // Set before the child is ended, so that whoever notices the end already finds it was asked
    // for.
    g_state.setup_stop_asked = true;
    terminate_child(g_state.setup_process);
}

// Fractions of a minute are dropped: 59 seconds is less than a minute, 119 seconds is 1 minute.
// Minutes are used up to 119, so the hours start at 2: 7500 seconds is 125 minutes, told as 2
// hours 5 minutes.
static std::string run_time_text(double seconds) {
    int minutes = (int)(seconds / 60);
    if (minutes < 1)
        return "It has run less than a minute.";
    if (minutes < 120)
        return "It has run " + std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes.");
    return "It has run " + std::to_string(minutes / 60) + " hours " + std::to_string(minutes % 60) + " minutes.";
}

std::string stop_question_text(double seconds) { return "Stop the build? " + run_time_text(seconds); }

std::string quit_question_text(double seconds) {
    return "Quit and stop the build? " + run_time_text(seconds);
}

std::wstring rebuild_marker_path() { return root_path(L"build\\launcher\\rebuild_after_update"); }

void rebuild_from_baserom() {
    // Removed before the start, so the offer to rebuild goes away even if the setup then fails to
    // start.
    delete_file(rebuild_marker_path());
    start_pc_setup(g_state.baserom_disc_path);
}
