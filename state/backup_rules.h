// Which backups of the player's saves are kept: the newest ten, and the
// newest of each of the last thirty days, within a space bound; the oldest
// go first, and one whose saves no other kept backup holds is never removed
// to make room (the bound gives way instead). Pure: the backup store applies it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BackupSummary {
    std::string name;        // its folder's name
    int64_t made_at = 0;     // seconds since 1970, UTC
    uint64_t size = 0;       // its files' bytes
    std::string contents;    // a key of its files and their digests: equal keys, equal saves
};

struct BackupLimits {
    size_t newest_kept = 10;
    int days_kept = 30;
    uint64_t space_bound = 256ull << 20;  // 256 MiB
};

// The names to remove, oldest first.
std::vector<std::string> backups_to_remove(std::vector<BackupSummary> backups, int64_t now,
                                           const BackupLimits& limits = BackupLimits());
