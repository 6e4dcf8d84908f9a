/*
 * Finds adb, runs its devices command and turns the printed lines into g_state.phone_check. The
 * child's lines arrive through a callback on another thread and gather in one buffer under a lock;
 * once the child has ended, poll_phone_check hands them to read_adb_devices with the exit code.
 * Polling acts only while the status is checking.
 */
#include "state/phone_watch.h"

#include <mutex>
#include <vector>

#include "base/paths.h"
#include "base/platform.h"
#include "process/child_process.h"
#include "state/launcher_state.h"

namespace {

struct PhoneWatch {
    std::mutex lock;
    std::vector<std::string> lines;  // filled by the waiter thread
    double started_at = 0;
};

PhoneWatch& watch() {
    static PhoneWatch instance;
    return instance;
}

}  // namespace

std::wstring adb_program() {
    // The setup script's own Android tools first, then Android Studio's, then PATH.
    std::vector<std::wstring> places = {root_path(L"build\\android-sdk\\platform-tools\\adb.exe")};
    std::wstring local;
    if (get_env_wide(L"LOCALAPPDATA", &local) && !local.empty())
        places.push_back(local + L"\\Android\\Sdk\\platform-tools\\adb.exe");
    for (const std::wstring& place : places)
        if (path_exists(place))
            return place;
    return find_program_on_path(L"adb.exe");
}

void start_phone_check(double now) {
    if (child_is_running(g_state.phone_process))
        return;
    std::wstring adb = adb_program();
    if (adb.empty()) {
        g_state.phone_check = PhoneCheck{PhoneSeen::no_adb, ""};
        return;
    }
    {
        // Emptied before the child starts, so no line of the last run gets into this answer. The
        // block ends the lock before run_child, whose callback takes it as well.
        std::lock_guard<std::mutex> hold(watch().lock);
        watch().lines.clear();
        watch().started_at = now;
    }
    bool started = run_child(g_state.phone_process, L"\"" + adb + L"\" devices", {}, true, true, [](const std::string& line) {
        if (!line.empty() && line[0] == '\r')
            return;  // a line in progress: its whole line follows
        std::lock_guard<std::mutex> hold(watch().lock);
        // Lines after the 200th are dropped, which bounds the buffer while the child runs on.
        if (watch().lines.size() < 200)
            watch().lines.push_back(line);
    });
    g_state.phone_check = PhoneCheck{started ? PhoneSeen::checking : PhoneSeen::no_answer, ""};
}

void poll_phone_check(double now) {
    if (g_state.phone_check.seen != PhoneSeen::checking)
        return;
    if (child_is_running(g_state.phone_process)) {
        // Started at 100, a check is still waited for at 115 and ended at 115.1. The status then
        // leaves checking, so later polls return at once and its lines are not read.
        if (now - watch().started_at > phone_check_seconds) {
            terminate_child(g_state.phone_process);
            g_state.phone_check = PhoneCheck{PhoneSeen::no_answer, ""};
        }
        return;
    }
    std::lock_guard<std::mutex> hold(watch().lock);
    g_state.phone_check = read_adb_devices(watch().lines, g_state.phone_process.exit_code.load());
}
