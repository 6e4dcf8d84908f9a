#include "state/backup_rules.h"

#include <algorithm>
#include <map>
#include <set>

std::vector<std::string> backups_to_remove(std::vector<BackupSummary> backups, int64_t now, const BackupLimits& limits) {
    // Newest first.
    std::stable_sort(backups.begin(), backups.end(),
                     [](const BackupSummary& a, const BackupSummary& b) { return a.made_at > b.made_at; });
    const int64_t day = 24 * 3600;
    std::vector<bool> kept(backups.size(), false);
    std::set<int64_t> days_seen;
    for (size_t i = 0; i < backups.size(); ++i) {
        int64_t day_number = backups[i].made_at / day;
        bool recent_day = now - backups[i].made_at < (int64_t)limits.days_kept * day;
        if (i < limits.newest_kept)
            kept[i] = true;
        if (recent_day && days_seen.insert(day_number).second)
            kept[i] = true;  // the newest of its day
    }
    // Within the space bound: the oldest kept copies of saves that another
    // kept backup also holds go first; the newest backup always stays.
    uint64_t total = 0;
    std::map<std::string, int> holders;
    for (size_t i = 0; i < backups.size(); ++i)
        if (kept[i]) {
            total += backups[i].size;
            holders[backups[i].contents] += 1;
        }
    for (size_t i = backups.size(); i-- > 1 && total > limits.space_bound;) {
        if (!kept[i] || holders[backups[i].contents] < 2)
            continue;
        kept[i] = false;
        holders[backups[i].contents] -= 1;
        total -= backups[i].size;
    }
    std::vector<std::string> removed;
    for (size_t i = backups.size(); i-- > 0;)
        if (!kept[i])
            removed.push_back(backups[i].name);
    return removed;
}
