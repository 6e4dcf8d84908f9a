// When the launcher backs up the player's saves: before a build, each time
// the game starts, before an update, before a restore; what it found is kept
// for the Game page (a failure is told, and the step goes on).
#pragma once

#include <string>

#include "state/save_backups.h"

// Backs up saves\ "before ..." (`why`); the outcome goes to backup_note.
BackupOutcome back_up_before(const std::string& why);
// Seconds since 1970, UTC.
int64_t wall_clock_seconds();
// At start: what a crash left half-written goes.
void clean_up_backups();
