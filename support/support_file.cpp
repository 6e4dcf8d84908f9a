/*
 * Saves the support file on a background thread and reports how it went. State that belongs to the
 * UI thread is copied into a SupportFacts first; the writer then owns that copy, adds what it
 * reads from the disk and the machine, and writes the text. The two threads share the outcome
 * record, guarded by its mutex, whose busy flag admits one save at a time. The writer must be
 * joined before its thread object is reused or destroyed. The problem address is built from the
 * same snapshot without the writer.
 */
#include "support/support_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <ctime>
#include <mutex>
#include <thread>

#include "base/addresses.h"
#include "base/calendar.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/text.h"
#include "state/save_backups.h"
#include "update/download_apply.h"
#include "disc/disc_check.h"
#include "pads/controllers.h"
#include "state/launcher_state.h"
#include "support/machine_facts.h"
#include "support/support_report.h"

namespace {

struct SupportFileRecord {
    std::mutex mutex;
    SupportFileOutcome outcome;
};

// Made on first use, so it is there whichever thread asks first.
SupportFileRecord& record() {
    static SupportFileRecord instance;
    return instance;
}

// The writer is joined (at the next start, at exit): nothing of it may run on
// into the destruction of the statics it reports into.
std::thread& writer() {
    static std::thread instance;
    return instance;
}

const char* mode_text(LauncherMode mode) {
    return mode == SwitchInstaller ? "Switch installer" : mode == AndroidInstaller ? "Android installer" : "PC launcher";
}

// What only the UI thread may read, copied.
SupportFacts facts_of_the_launcher() {
    SupportFacts facts;
    // These g_state fields are read without a lock, so the snapshot has to be taken on the thread
    // that changes them.
    facts.launcher_version = g_state.launcher_version;
    facts.mode = mode_text(g_state.mode);
    facts.game_built = g_state.game_built;
    facts.disc_in_baserom = g_state.disc_in_baserom;
    facts.setup_script_present = g_state.setup_script_present;
    facts.graphics_card = g_state.gpu_name.empty() ? "unknown" : g_state.gpu_name;
    facts.feature_level = g_state.feature_level.empty() ? "unknown" : g_state.feature_level;
    facts.chosen_disc = utf16_to_utf8(g_state.disc_image_path);
    facts.baserom_disc = utf16_to_utf8(g_state.baserom_disc_path);
    // The checks as the pages show them (with the SHA-1 when it was made).
    if (!g_state.disc_image_path.empty() && g_state.disc_check.path == g_state.disc_image_path)
        facts.chosen_disc_check = g_state.disc_check.line, facts.chosen_disc_sha1 = g_state.disc_check.sha1;
    if (!g_state.baserom_disc_path.empty() && g_state.baserom_check.path == g_state.baserom_disc_path)
        facts.baserom_disc_check = g_state.baserom_check.line, facts.baserom_disc_sha1 = g_state.baserom_check.sha1;
    facts.controllers = controller_names();
    facts.port_folder = utf16_to_utf8(port_folder());
    facts.window_width = (int)g_state.window_width;
    facts.window_height = (int)g_state.window_height;
    facts.ui_scale = g_state.ui_scale;
    // The log has a mutex of its own. It is taken last, so it is held only while the lines are
    // copied.
    std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
    facts.log_lines = g_state.log.lines;
    return facts;
}

void add_disc_facts(const std::string& path, uint64_t* size, std::string* id, std::string* check) {
    if (path.empty())
        return;
    std::wstring wide = utf8_to_utf16(path);
    file_size(wide, size);
    read_file_at(wide, 0, 6, id);
    // A check already shown on the pages is kept; only an empty one is worked out here.
    if (check->empty())
        *check = quick_disc_check(wide).line;
}

void publish(bool written, const std::string& line) {
    std::lock_guard<std::mutex> lock(record().mutex);
    // Clears busy in the same step as it sets the result, so a reader cannot see a finished save
    // with the old line.
    record().outcome = {false, written, line};
}

// "2026-12-17 22:31:05 (UTC+01:00)": local time with its offset, worked
// out here since msvcrt's %z gives the zone's name.
std::string written_time_text() {
    int64_t now = (int64_t)std::time(nullptr);
    std::tm local = local_fields(now), utc = utc_fields(now);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    // The clock difference alone is wrong across midnight. Local 00:30 on 1 January against 23:30
    // UTC gives -1380 minutes; the later local year makes `day` 1, and adding 1440 leaves 60, so
    // "+01:00".
    long minutes = (local.tm_hour - utc.tm_hour) * 60L + (local.tm_min - utc.tm_min);
    // The year is compared first because the day of the year starts again at 0 on 1 January.
    int day = (local.tm_year - utc.tm_year) ? (local.tm_year > utc.tm_year ? 1 : -1)
                                             : (local.tm_yday > utc.tm_yday ? 1 : local.tm_yday < utc.tm_yday ? -1 : 0);
    minutes += day * 24L * 60L;
    char offset[16];
    // The sign is printed apart and the digits come from labs, so -210 minutes gives "-03:30" with
    // no second minus.
    snprintf(offset, sizeof(offset), "%c%02ld:%02ld", minutes < 0 ? '-' : '+', labs(minutes) / 60, labs(minutes) % 60);
    return std::string(text) + " (UTC" + offset + ")";
}

// The crash reports' texts in support\, oldest first (the names hold the time).
std::vector<CrashReportFile> crash_reports_in(const std::wstring& folder) {
    std::vector<CrashReportFile> reports;
    for (const FolderEntry& entry : list_folder(folder + L"\\crash-*.txt"))
        if (!entry.is_folder)
            reports.push_back({utf16_to_utf8(entry.name), read_whole_file(folder + L"\\" + entry.name)});
    // The date and time in the names have a fixed width, so order by name is order by time.
    std::sort(reports.begin(), reports.end(),
              [](const CrashReportFile& a, const CrashReportFile& b) { return a.name < b.name; });
    return reports;
}

// Runs on the writer's thread and works on its own copies, not on g_state. Each way out must call
// publish: busy would otherwise stay set and start_support_file would turn down every later save.
void write_support_file(SupportFacts facts, std::wstring root) {
    facts.written_at = written_time_text();
    facts.crash_reports = crash_reports_in(root + L"\\support");
    facts.machine = read_machine_facts(root);
    add_disc_facts(facts.chosen_disc, &facts.chosen_disc_size, &facts.chosen_disc_id, &facts.chosen_disc_check);
    add_disc_facts(facts.baserom_disc, &facts.baserom_disc_size, &facts.baserom_disc_id, &facts.baserom_disc_check);
    facts.setup_log = read_whole_file(root + L"\\setup.log");
    facts.save_backups = save_backups_summary(list_save_backups(save_backups_folder()));
    facts.kept_version = kept_version();
    // One line, as the launcher wrote it at the build's start (a visible text).
    std::string command = read_whole_file(root + L"\\build\\launcher\\last_setup.txt");
    // Without a line break find_first_of gives npos, and substr then keeps the whole text.
    facts.last_setup_command = visible_text(command.substr(0, command.find_first_of("\r\n")));
    facts.settings_ini = read_whole_file(root + L"\\saves\\settings.ini");
    facts.controls_ini = read_whole_file(root + L"\\saves\\controls.ini");
    facts.mods_ini = read_whole_file(root + L"\\mods\\mods.ini");
    std::string name = support_file_name(file_time_stamp());
    std::wstring folder = root + L"\\support";
    // The folder must be there before the file is written into it.
    create_folder(folder);
    if (write_file_replacing(folder + L"\\" + utf8_to_utf16(name), support_text(facts)))
        publish(true, "Saved support\\" + name + ": attach it to your report.");
    else
        publish(false, "Could not write support\\" + name + " (is the folder read-only or the disc full?).");
}

}  // namespace

std::string file_time_stamp() {
    std::tm local = local_fields((int64_t)std::time(nullptr));
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
    return text;
}

std::wstring support_folder() { return root_path(L"support"); }

// Call it from the UI thread, since the snapshot is taken here. While a save is under way the call
// does nothing; the page goes on showing the earlier line, as only busy is changed.
void start_support_file() {
    {
        // Test and set happen under one lock, which is released before the join: the writer needs
        // the same mutex to publish.
        std::lock_guard<std::mutex> lock(record().mutex);
        if (record().outcome.busy)
            return;
        record().outcome.busy = true;
    }
    // Assigning to a std::thread that is still joinable ends the program, even when its function
    // has returned.
    if (writer().joinable())
        writer().join();  // the one before, finished (it was no longer busy)
    writer() = std::thread(
        [facts = facts_of_the_launcher(), root = port_folder()] { write_support_file(facts, root); });
}

void wait_for_support_file() {
    if (writer().joinable())
        writer().join();
}

// Returns a copy made under the lock, so the page can use the line while a writer publishes the
// next one.
SupportFileOutcome support_file_outcome() {
    std::lock_guard<std::mutex> lock(record().mutex);
    return record().outcome;
}

// Needs the UI thread for the same snapshot. Only the machine's facts are added, so what
// write_support_file reads from files, such as crash reports and settings, stays at its defaults
// in the summary.
std::string problem_report_url() {
    SupportFacts facts = facts_of_the_launcher();
    facts.machine = read_machine_facts(port_folder());
    std::string title = g_state.setup_state.load() == Failed ? "The build failed" : "A problem with the launcher";
    return problem_report_address(issues_page_url() + "/new", title, problem_summary(facts));
}
