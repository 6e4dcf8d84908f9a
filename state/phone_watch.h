// The Android install page's phone check: "adb devices" run hidden in the
// background, never more than one at a time, given up after a time limit.
#pragma once

#include <string>

#include "process/phone_check.h"

// adb where the setup script's tools, Android Studio or PATH have it; empty
// when there is none.
std::wstring adb_program();
// Starts a check unless one runs (the page shows "Looking..." meanwhile).
void start_phone_check(double now);
// Each frame the page shows: takes a finished check's answer; ends one that
// has run longer than phone_check_seconds.
constexpr double phone_check_seconds = 15.0;
void poll_phone_check(double now);
