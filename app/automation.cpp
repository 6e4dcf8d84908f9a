/*
 * Carries a test play, an install or an update through the launcher one frame at a time, each
 * frame function resuming from the progress kept in g_state. A call returns false while its work
 * goes on and true once its report is written, which ends the frame loop. The requests must be in
 * g_state before the loop starts. Results leave as a text file and, for installs and updates, also
 * as g_state.result_code, which launcher_main returns. The parsing and report functions work from
 * their arguments alone, so verdicts and wording can be checked without running anything.
 */
#include "app/automation.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/paths.h"
#include "base/platform.h"
#include "config/button_map.h"
#include "disc/disc_check.h"
#include "process/setup_commands.h"
#include "state/backup_duties.h"
#include "state/disc_choice.h"
#include "state/folder_status.h"
#include "state/game_launch.h"
#include "state/saved_files.h"
#include "state/setup_run.h"
#include "update/download_apply.h"
#include "base/text.h"

// Frame 300 with the banner still fading gives false, and frame 600 gives true whatever the flags
// say. Without that cap, a release check that never ended would put the picture off for good.
bool screenshot_due(int32_t frame_count, bool release_check_done, bool banner_settled) {
    return frame_count >= 20 && ((release_check_done && banner_settled) || frame_count >= 600);
}

// Meaningful only after launcher_main has read the four variables; it hands the answer to
// show_window and to the frame hooks.
bool automation_requested() {
    return g_state.shot_request.set || g_state.test_request.set || g_state.install_request.set ||
           g_state.update_test_request.set;
}

std::vector<TestAssignment> parse_test_assignments(const std::string& request) {
    std::vector<TestAssignment> assignments;
    size_t semicolon = request.find(';');
    if (semicolon == std::string::npos)
        return assignments;
    // The added comma closes the last item, so the loop needs no special case for it:
    // "30;fov=5,screen=1" becomes "fov=5,screen=1," and gives two assignments. Empty items hold no
    // '=' and drop out.
    std::string items = request.substr(semicolon + 1) + ",";
    size_t start = 0;
    for (size_t comma = items.find(','); comma != std::string::npos; comma = items.find(',', start)) {
        std::string item = items.substr(start, comma - start);
        start = comma + 1;
        // Splits at the first '=', so a value may hold further ones but never a comma.
        size_t equals = item.find('=');
        if (equals != std::string::npos)
            assignments.push_back({item.substr(0, equals), item.substr(equals + 1)});
    }
    return assignments;
}

// Reading stops at the ';', so "30;fov=5" gives 30. Text without a leading number gives 0, which
// stops the game as soon as any time has passed.
double test_time_limit(const std::string& request) { return std::atof(request.c_str()); }

// Changes only the state in memory and marks it dirty; start_game writes it out, so this has to
// run first. Setting names are tried before the "key." and "pad." prefixes, and unknown names are
// passed over silently.
void apply_test_assignments(const std::vector<TestAssignment>& assignments) {
    for (const TestAssignment& a : assignments) {
        if (int32_t* field = find_setting(a.name)) {
            *field = (int32_t)std::atoi(a.value.c_str());
            g_state.settings_dirty = true;
            continue;
        }
        bool is_key = a.name.compare(0, 4, "key.") == 0;
        bool is_pad = a.name.compare(0, 4, "pad.") == 0;
        if (!is_key && !is_pad)
            continue;
        int row = binding_row(a.name.substr(4));
        if (row < 0)
            continue;
        if (is_key) {
            g_state.key_bindings[row] = a.value;
            g_state.controls_dirty = true;
        } else if (row < pad_binding_row_count) {
            // The pad table has its own row count, so a row that is valid for keys can lie past
            // its end; such a pad assignment is ignored.
            g_state.pad_bindings[row] = a.value;
            g_state.controls_dirty = true;
        }
    }
}

std::string settings_summary(const GameSettings& s) {
    // The labels and blanks take 112 characters and ten 32-bit values at most 11 each, 222 in all,
    // so nothing is cut. A new field has to keep within the 256.
    char buffer[256];
    snprintf(buffer, sizeof(buffer),
             "screen=%d show_fps=%d glimmerstone_shop=%d fullscreen=%d framerate=%d pc_fps=%d hud_stretch=%d fov=%d "
             "pad_background=%d sharpness=%d",
             s.screen, s.show_fps, s.glimmerstone_shop, s.fullscreen, s.framerate, s.pc_fps, s.hud_stretch, s.fov,
             s.pad_background, s.sharpness);
    return buffer;
}

void log_test_line(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    g_state.test_log += buffer;
    g_state.test_log += "\n";
}

// A successful setup is enough in the other modes; Launcher mode also wants the game built and the
// disc in place.
bool install_passed(const InstallFacts& f) {
    if (f.setup_state != Succeeded)
        return false;
    return f.mode != Launcher || (f.game_built && f.disc_in_baserom);
}

std::string install_report(const InstallFacts& f, const std::vector<std::string>& log_lines) {
    const char* outcome = f.setup_state == Succeeded ? "done" : f.setup_state == Failed ? "failed"
                          : f.setup_state == Stopped ? "stopped"
                                                     : "not started";
    std::string text = std::string(install_passed(f) ? "PASS" : "FAIL") + ": install " + outcome +
                       ", setup exit code " + std::to_string(f.exit_code) + ", game built " +
                       (f.game_built ? "yes" : "no") + ", disc in baserom " + (f.disc_in_baserom ? "yes" : "no") +
                       ", status \"" + visible_text(f.status_text) + "\"\n";
    // One line per field and per log line, whatever outside text they hold.
    size_t first = log_lines.size() > 15 ? log_lines.size() - 15 : 0;
    for (size_t i = first; i < log_lines.size(); ++i)
        text += "  " + visible_text(log_lines[i]) + "\n";
    return text;
}

// Step 0 starts the game on frame 20 exactly, step 1 watches it, and step 2 writes the log and
// ends the loop.
bool play_self_test_frame(double now) {
    if (!g_state.test_request.set)
        return false;
    const std::string& request = g_state.test_request.value;
    if (g_state.frame_count == 20 && g_state.test_step == 0) {
        apply_test_assignments(parse_test_assignments(request));
        log_test_line("before PLAY: %s", settings_summary(g_state.game_settings).c_str());
        start_game();  // writes every dirty file first, as PLAY does
        log_test_line("PLAY: %s", g_state.status_text.c_str());
        g_state.test_play_time = now;
        g_state.test_step = 1;
        return false;
    }
    if (g_state.test_step == 1) {
        double elapsed = now - g_state.test_play_time;
        if (!game_is_running()) {
            log_test_line("game closed after %.1f s, exit code %lu", elapsed,
                          (unsigned long)g_state.game_process.exit_code.load());
            // The closing summary waits for the next call, so before_frame has run refresh_status
            // in between and the logged status is up to date.
            g_state.test_step = 2;
        } else if (elapsed > test_time_limit(request)) {
            log_test_line("still running after %.0f s: Stop", elapsed);
            // The step stays at 1: only a later call that finds the game gone moves on. Until then
            // each frame logs the line and asks again.
            terminate_child(g_state.game_process);
        }
        return false;
    }
    if (g_state.test_step == 2) {
        log_test_line("after the game: %s; status \"%s\"", settings_summary(g_state.game_settings).c_str(),
                      g_state.status_text.c_str());
        write_file_replacing(root_path(L"build\\launcher\\test.txt"), g_state.test_log);
        return true;
    }
    return false;
}

// Step 0 hands over the image, step 1 waits for its check and starts the setup, and step 2 waits
// for the setup and reports. Step 0 runs on into step 1 within the same call.
bool install_run_frame() {
    if (!g_state.install_request.set)
        return false;
    if (g_state.frame_count < 20)
        return false;
    if (g_state.install_step == 0) {
        // The image is checked as a chosen one is, before anything starts.
        choose_disc_image(utf8_to_utf16(g_state.install_request.value));
        g_state.install_step = 1;
    }
    if (g_state.install_step == 1) {
        poll_disc_checks();
        if (g_state.disc_check.status == DiscStatus::checking)
            return false;
        if (blocks_build(g_state.disc_check)) {
            // Refused: nothing started, nothing in baserom\ touched.
            write_file_replacing(root_path(L"launcher_test.txt"), disc_refused_report(g_state.disc_check.line));
            g_state.result_code = 1;
            return true;
        }
        // Set before the setup starts, so that later frames cannot start it a second time.
        g_state.install_step = 2;
        if (g_state.mode == Launcher) {
            start_pc_setup(g_state.disc_image_path);
        } else {
            std::wstring sd;
            // When the variable is not set, the path is cleared rather than left at an earlier
            // value.
            g_state.sd_root = get_env_wide(L"ZB_INSTALLER_SD", &sd) ? sd : std::wstring();
            g_state.copy_disc_to_sd = false;
            g_state.install_on_phone = false;
            g_state.accept_android_license = true;
            start_setup();
        }
        return false;
    }
    // Any state but Running goes on to the report, so a setup that never got going ends as a FAIL
    // with "not started" instead of holding the loop open.
    if (g_state.setup_state == Running)
        return false;
    // The folder is looked at again before the facts are copied, since in Launcher mode the
    // verdict rests on what it holds and not on the setup's state alone.
    check_game_folder();
    InstallFacts facts{g_state.mode, g_state.setup_state.load(), g_state.setup_process.exit_code.load(),
                       g_state.game_built, g_state.disc_in_baserom, g_state.status_text};
    std::vector<std::string> lines;
    {
        // The lock covers the copy only; building the report and writing the file happen after its
        // release, so threads adding log lines are not held up by the disk.
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        lines = g_state.log.lines;
    }
    write_file_replacing(root_path(L"launcher_test.txt"), install_report(facts, lines));
    g_state.result_code = install_passed(facts) ? 0 : 1;
    return true;
}

std::string disc_refused_report(const std::string& check_line) {
    return "FAIL: disc image refused, setup not started: " + visible_text(check_line) + "\n";
}

// This is a whole report with its own line feed, while no_package_message is only the message part
// that update_report puts into its result line.
const char* const no_update_report = "FAIL: no update found\n";
const char* const no_package_message = "This release has no download for this version.";

// Unlike install_report it keeps the whole log, and the message appears only on failure: version
// "1.2" with 0 bytes gives "FAIL: update to 1.2, 0 bytes, " and then the message.
std::string update_report(UpdateState state, const std::string& version, int64_t bytes, const std::string& message,
                          const std::vector<std::string>& log_lines) {
    std::string text = std::string(state == UpdateState::applied ? "PASS" : "FAIL") + ": update to " + version + ", " +
                       std::to_string(bytes) + " bytes";
    if (state != UpdateState::applied)
        text += ", " + visible_text(message);
    text += "\n";
    for (const std::string& line : log_lines)
        text += "  " + visible_text(line) + "\n";
    return text;
}

static void write_update_report(const std::string& text) {
    create_folder(root_path(L"build"));  // a fresh port folder has none yet
    write_file_replacing(root_path(L"build\\update_test.txt"), text);
    // Keeps report_unfinished_update_test from replacing this report at the exit.
    g_state.update_test_reported = true;
}

// Runs at the exit before stop_update_for_exit, so a download may still be going and the byte
// count is the one at that moment. launcher_main reads result_code after the loop, so the 1 set
// here still becomes the exit code.
void report_unfinished_update_test() {
    if (!g_state.update_test_request.set || g_state.update_test_reported)
        return;
    // A run that a closed window or a lost device ended still says so: a
    // missing report would leave the caller guessing.
    std::string why = g_state.loop_end_reason.empty() ? "the launcher ended" : g_state.loop_end_reason;
    write_update_report(update_report(UpdateState::failed, copy_latest_version(), g_state.download_bytes.load(),
                                      "the launcher ended before the update finished: " + why, {}));
    g_state.result_code = 1;
}

// Does nothing until the release check is done, because the latest version is read from its
// result. The first call past that point starts the update, and later ones only watch its state.
bool update_self_test_frame() {
    if (!g_state.update_test_request.set || !g_state.release_check_done.load() || g_state.frame_count < 21)
        return false;
    if (!g_state.update_test_started) {
        // Set before any work, so the backup and the download are started once however many frames
        // follow.
        g_state.update_test_started = true;
        if (copy_latest_version().empty()) {
            write_update_report(no_update_report);
            g_state.result_code = 1;
            return true;
        }
        // As the Update page does; nobody is there to say "Update anyway",
        // so the run goes on after a failed backup (backup_note keeps why).
        back_up_before("before the update to " + copy_latest_version());
        start_download();
        if (g_state.update_state.load() == UpdateState::idle) {
            // A newer release without a package for this mode: nothing would
            // ever move the state, so the run reports at once.
            write_update_report(update_report(UpdateState::failed, copy_latest_version(), 0, no_package_message, {}));
            g_state.result_code = 1;
            return true;
        }
    }
    UpdateState state = g_state.update_state.load();
    // Only applied and failed are final; every other state means another frame of waiting.
    if (state != UpdateState::applied && state != UpdateState::failed)
        return false;
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        lines = g_state.log.lines;
    }
    write_update_report(update_report(state, copy_latest_version(), g_state.download_bytes.load(),
                                      g_state.update_message, lines));
    g_state.result_code = state == UpdateState::applied ? 0 : 1;
    return true;
}
