// The handler that writes a crash report (support\crash-<date>-<time>.dmp
// and .txt, and the marker crash_report.h reads).
#pragma once

// Sets the handler that writes the report (Windows only; nothing natively)
// at the first step of start-up, and takes it away at the process's end,
// putting back the filter there was before.
void install_crash_handler();
void uninstall_crash_handler();
// Tests: whether the process's unhandled-exception filter is the launcher's.
bool crash_handler_filter_is_ours();
