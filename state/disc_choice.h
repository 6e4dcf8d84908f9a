// The launcher state's two disc checks: the image the player chose
// (disc_image_path into disc_check) and the one in baserom\ (baserom_check).
#pragma once

#include <string>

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
// Tests: waits only for the looks before any hash (polling as the frames
// do, so a hash still waits for its frame), at most `seconds`.
bool wait_for_disc_looks(double seconds);
