// The disc doctor: a picked disc image is looked at before the 10-40 minute
// build. At once (a few small reads): what kind of file it is and whether
// its structure is whole. Then, when the port ships launcher\discs.txt, its
// SHA-1 (or the SHA-1s of the files the build uses) on a worker thread,
// against the list; results are kept in saves\disc_checks.txt so the same
// image is hashed once. The launcher state's two checks (the image the player
// chose and the one in baserom\) are run by state/disc_choice.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "disc/disc_verdict.h"

// What the quick look reads: the first 64 KiB, the last 64 KiB (an
// archive's directory), the structure. Any thread.
DiscFacts read_disc_facts(const std::wstring& path);
// The quick look's verdict without a list (the finder's marks). Any thread.
DiscCheck quick_disc_check(const std::wstring& path, DiscFacts* facts = nullptr);

// The log's line for a launcher\discs.txt without a single record: such a
// list counts as none (the images are checked without it).
extern const char* const no_records_line;
// What a slot's check says while its image is looked at.
extern const char* const looking_line;

// Two images are checked side by side, each in a slot of its own.
enum DiscSlot : int { chosen_disc_slot = 0, baserom_disc_slot = 1 };
// Where a check's lines go (the skipped lines of the port's list).
using DiscLogLine = std::function<void(const std::string&)>;

// Starts the slot's check of `path` into `check`, which says
// looking_line ("checking") until the look (kind of file, structure, the
// list, a kept result) has ended on a worker: nothing of the image is read on
// the caller's thread. Then hashing when a list asks for it and no kept
// result answers it, from frame 10 on (the window's first frames are its
// slowest): asked for at `frame` 10 or later, the hash follows the look on
// the same worker.
void start_slot_check(DiscSlot slot, const std::wstring& path, DiscCheck& check, const DiscLogLine& log,
                      int32_t frame);
// Once a frame on the UI thread: the worker's progress and result into
// `check`; at_once starts a waiting hash whatever the frame.
void poll_slot_check(DiscSlot slot, DiscCheck& check, int32_t frame, bool at_once = false);
// Cancel: the image stays chosen, "not verified".
void cancel_slot_check(DiscSlot slot, DiscCheck& check);
// At exit: the worker is asked to stop and joined.
void stop_slot_check(DiscSlot slot);
// Whether the slot's image is still being looked at (before any hash).
bool slot_is_looking(DiscSlot slot);
// Whether the slot's hash waits for its frame, its worker not started.
bool slot_hash_waiting(DiscSlot slot);
