// The disc doctor: a picked disc image is looked at before the 10-40 minute
// build. At once (a few small reads): what kind of file it is and whether
// its structure is whole. Then, when the port ships launcher\discs.txt, its
// SHA-1 (or the SHA-1s of the files the build uses) on a worker thread,
// against the list; results are kept in saves\disc_checks.txt so the same
// image is hashed once. Two images are checked this way: the one the player
// chose and the one in baserom\.
#pragma once

#include <string>

#include "disc/disc_verdict.h"

// What the quick look reads: the first 64 KiB, the last 64 KiB (an
// archive's directory), the structure. Any thread.
DiscFacts read_disc_facts(const std::wstring& path);
// The quick look's verdict without a list (the finder's marks). Any thread.
DiscCheck quick_disc_check(const std::wstring& path, DiscFacts* facts = nullptr);

// The path becomes disc_image_path, and disc_check its verdict; hashing
// starts when a list asks for it and no kept result answers it.
void choose_disc_image(const std::wstring& path);
// Checks the image in baserom\ into baserom_check when it is not the one checked last.
void check_baserom_disc();
// Once a frame on the UI thread: the workers' progress and results.
void poll_disc_checks();
// Cancel: the image stays chosen, "not verified".
void cancel_disc_check();
// At exit: the workers are asked to stop and joined.
void stop_disc_checks();
// Tests: waits for the running checks to end (polling them), at most `seconds`.
bool wait_for_disc_checks(double seconds);
