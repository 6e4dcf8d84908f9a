// The Game page's saves section: the backups of saves\ (newest first, with
// their time, reason, size and whether their card differs from the one in
// place) and their restore, by pad in three presses of A: "Restore a
// backup...", the newest (focused), "Restore" (focused: a restore backs up
// the saves as they are first, so it can be undone).
#pragma once

#include <cstdint>
#include <string>

// "2027-01-03 00:15  ·  before a build  ·  512 KB  ·  its card differs from yours"
// `card`: 1 differs, 0 the same, -1 the backup holds no card.
std::string backup_line(const std::string& when, const std::string& why, uint64_t size, int card);
void draw_saves_section();
// The Play page's saves row when the memory card looks damaged: its line and
// "Restore the newest sound backup" (the same confirmation).
void damaged_card_row();
// Tests: forgets the open list.
void reset_saves_section();
