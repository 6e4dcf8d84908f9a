/*
 * Runs a backup with the launcher's own folders, version and clock, and copies a result worth
 * telling into g_state.
 */
#include "state/backup_duties.h"

#include <ctime>

#include "base/paths.h"
#include "state/launcher_state.h"

int64_t wall_clock_seconds() { return (int64_t)std::time(nullptr); }

BackupOutcome back_up_before(const std::string& why) {
    BackupOutcome outcome = back_up_saves(root_path(L"saves"), save_backups_folder(), why, g_state.launcher_version,
                                          wall_clock_seconds());
    // Neither flag is set when there was nothing to save or nothing new; the note of an earlier
    // backup then stays.
    if (outcome.made || outcome.failed) {
        g_state.backup_note = outcome.line;
        g_state.backup_failed = outcome.failed;
    }
    return outcome;
}

void clean_up_backups() {
    std::wstring folder = save_backups_folder();
    if (!folder.empty())
        remove_partial_backups(folder);
}
