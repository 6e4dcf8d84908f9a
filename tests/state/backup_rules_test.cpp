// Which backups of the saves are kept: the newest ten, one a day for thirty
// days, the space bound, and never the only copy of some saves for room.
#include <gtest/gtest.h>

#include <algorithm>

#include "state/backup_rules.h"

namespace {

const int64_t day = 24 * 3600;
const int64_t now = 20000 * day + 12 * 3600;  // noon

BackupSummary backup(const std::string& name, int64_t age, uint64_t size = 1000, const std::string& contents = "") {
    return {name, now - age, size, contents.empty() ? name : contents};
}

bool removed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST(BackupRules, TheNewestTenAndOneADayForThirtyDays) {
    std::vector<BackupSummary> backups;
    for (int i = 0; i < 15; ++i)  // fifteen this morning, ten minutes apart
        backups.push_back(backup("today " + std::to_string(i), i * 600));
    for (int d = 1; d <= 40; ++d) {  // two a day for forty days before
        backups.push_back(backup("day " + std::to_string(d) + " late", d * day));
        backups.push_back(backup("day " + std::to_string(d) + " early", d * day + 3600));
    }
    std::vector<std::string> gone = backups_to_remove(backups, now);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(removed(gone, "today " + std::to_string(i))) << i;
    for (int i = 10; i < 15; ++i)
        EXPECT_TRUE(removed(gone, "today " + std::to_string(i))) << i << ": today has its newest already";
    for (int d = 1; d < 30; ++d) {
        EXPECT_FALSE(removed(gone, "day " + std::to_string(d) + " late")) << d;
        EXPECT_TRUE(removed(gone, "day " + std::to_string(d) + " early")) << d;
    }
    for (int d = 31; d <= 40; ++d)
        EXPECT_TRUE(removed(gone, "day " + std::to_string(d) + " late")) << d;
    // Oldest first.
    EXPECT_EQ(gone.front(), "day 40 early");
}

TEST(BackupRules, TheSpaceBoundTakesTheOldestCopiesButNeverTheOnlyOne) {
    BackupLimits limits;
    limits.space_bound = 3000;
    // Five backups of 1,000 bytes: a and c hold the same saves twice each.
    std::vector<BackupSummary> backups = {backup("newest", 0, 1000, "A"), backup("b", 100, 1000, "A"),
                                          backup("c", 200, 1000, "C"), backup("d", 300, 1000, "C"),
                                          backup("oldest", 400, 1000, "U")};
    std::vector<std::string> gone = backups_to_remove(backups, now, limits);
    // Over by 2,000: the oldest copies of saves held twice go (d, then b); "oldest" is the only copy of U.
    EXPECT_EQ(gone, (std::vector<std::string>{"d", "b"}));
    // All different: nothing goes for room, the bound gives way.
    std::vector<BackupSummary> unique = {backup("1", 0, 2000), backup("2", 10, 2000), backup("3", 20, 2000)};
    EXPECT_TRUE(backups_to_remove(unique, now, limits).empty());
    // The newest stays even when it alone is over the bound.
    std::vector<BackupSummary> big = {backup("big", 0, 10000, "X"), backup("old", 10, 10000, "X")};
    EXPECT_EQ(backups_to_remove(big, now, limits), (std::vector<std::string>{"old"}));
    EXPECT_TRUE(backups_to_remove({}, now).empty());
}
