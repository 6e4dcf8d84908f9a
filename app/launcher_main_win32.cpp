// The entry point: the start-up steps in their fixed order, then the frame loop.
#include <windows.h>
#include <objbase.h>

#include "app/automation.h"
#include "app/frame_duties.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/text.h"
#include "config/button_map.h"
#include "config/mod_list.h"
#include "config/settings_file.h"
#include "process/sd_cards.h"
#include "state/backup_duties.h"
#include "state/folder_status.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "state/setup_run.h"
#include "state/startup_rules.h"
#include "support/crash_handler.h"
#include "support/crash_report.h"
#include "ui/picture_wic_win32.h"
#include "ui/renderer_win32.h"
#include "ui/window_win32.h"
#include "update/download_apply.h"
#include "update/package_apply.h"
#include "update/release_check.h"

static void read_request(const char* name, OptionalText* request) { request->set = get_env(name, &request->value); }
// Paths: the narrow environment would lose every character outside the ANSI code page.
static void read_path_request(const wchar_t* name, OptionalText* request) {
    request->set = get_env_utf8(name, &request->value);
}

int launcher_main(HINSTANCE instance, int show_command) {
    // 1-2. The port folder, which is also every child's working folder.
    std::wstring exe = module_path();
    set_port_folder(find_root_dir(exe, path_exists));
    set_current_folder(port_folder());
    // 3-4. COM for WIC and the pickers; DPI awareness. Neither result matters.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // 5. Version.
    g_state.launcher_version = version_from_text(read_whole_file(root_path(L"VERSION")));
    // 6. Mode: the file name, or ZB_INSTALLER in its place.
    std::string name = file_name_of(utf16_to_utf8(module_path()));
    std::string installer;
    if (get_env("ZB_INSTALLER", &installer))
        name = installer;
    g_state.mode = mode_from_name(name);
    if (g_state.mode == SwitchInstaller)
        scan_sd_cards();
    // 7. The version override.
    std::string fake_version;
    if (get_env("ZB_LAUNCHER_FAKE_VERSION", &fake_version))
        g_state.launcher_version = fake_version;
    // The tests' failing write in the update's apply (the N-th file put in place).
    std::string failing_write;
    if (get_env("ZB_TEST_APPLY_FAIL_AT", &failing_write))
        fail_apply_at_write(atoi(failing_write.c_str()));
    // The test knob's crash, at a frame of the loop.
    std::string crash_frame;
    if (get_env("ZB_TEST_CRASH_AT_FRAME", &crash_frame)) {
        CrashRequest crash = crash_request_from(crash_frame);
        g_state.crash_at_frame = crash.frame;
        g_state.crash_kind = crash.kind;
    }
    // 8. The release check, in the background.
    start_release_check();
    // 9. A backup left by the self-update: the old launcher may still be
    // running from it for a moment, so it is deleted off the UI thread with
    // retries. Packages left by an earlier run go too.
    delete_file_with_retries(old_exe_path(exe), 10000);
    remove_left_over_packages();
    clean_up_backups();
    // 10-11. Window, Direct3D, adapter name; the banner is asked for (it comes after the first frame).
    if (!bench_leaves_out("banner"))
        ask_for_banner(root_path(L"launcher\\banner.jpg"));
    start_ui_library_set_up();
    if (!open_window(instance)) {
        drop_banner_decode();
        wait_for_ui_library_set_up();
        return 1;
    }
    // 12. Automation variables and the start page, then the window.
    read_path_request(L"ZB_LAUNCHER_SHOT", &g_state.shot_request);
    read_request("ZB_LAUNCHER_TEST", &g_state.test_request);
    read_path_request(L"ZB_LAUNCHER_INSTALL", &g_state.install_request);
    read_request("ZB_LAUNCHER_UPDATE_TEST", &g_state.update_test_request);
    std::string page;
    if (get_env("ZB_LAUNCHER_PAGE", &page))
        g_state.page = page_from_text(page);
    show_window(show_command, automation_requested());
    // 13. UI library, fonts, theme (made meanwhile), then its back-ends.
    finish_ui_library_set_up();
    // 14-16. The game's configuration files, in this order; the mods once the
    // first frame is out (a thousand of them took the first frame from 302
    // to 494 ms), unless the Mods page is the first one shown.
    load_settings();
    if (g_state.page == Page::mods)
        scan_mods();
    load_bindings();
    // 17. What the folder holds.
    check_game_folder();
    // 18. The banner comes in a frame of the loop once decoded (it fades in).
    // 19. The frame loop, then the exit code.
    FrameHooks hooks;
    hooks.before_frame = before_frame;
    hooks.before_frame_while_minimised = before_frame_while_minimised;
    hooks.after_render = run_automation_duties;
    hooks.screenshot_due = screenshot_run_due;
    hooks.before_input = before_input;
    hooks.after_present = after_present;
    hooks.frame_shown = frame_shown;
    hooks.at_exit = at_exit_before_shutdown;
    hooks.automation_requested = automation_requested();
    bool direct3d_ok = run_frame_loop(hooks);
    drop_banner_decode();  // a run that ended before the banner came
    if (!direct3d_ok)
        return 1;
    if (g_state.install_request.set || g_state.update_test_request.set)
        return g_state.result_code;
    return 0;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
    // A crash anywhere in the run, start-up and teardown included, leaves a
    // report in support\ (the test knob makes one).
    install_crash_handler();
    int code = launcher_main(instance, show_command);
    // A download thread, or a release request the check gave up on, still
    // busy with the network would run on into the runtime's own teardown
    // (a run whose check was given up on once ended with code 3): the
    // process ends here, its files already written.
    if (download_thread_alive() || release_fetch_alive())
        ExitProcess((UINT)code);
    uninstall_crash_handler();  // the filter there was before comes back
    return code;
}
