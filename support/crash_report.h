// A crash of the launcher leaves support\crash-<date>-<time>.dmp and .txt,
// and a marker; the next start shows one line about it until the player opens
// the support folder or starts something.
#pragma once

#include <cstdint>
#include <string>

// The .txt beside the minidump; `what` names the code ("a stack overflow",
// "an uncaught C++ exception: <its message>"), empty when unknown.
std::string crash_text(uint32_t code, uint64_t address, const std::string& module, uint64_t offset,
                       const std::string& version, const std::string& what = "");

// The test knob ZB_TEST_CRASH_AT_FRAME=<n>[:stack|:throw|:twice]: the frame,
// and how (0 an access violation, 1 a stack overflow, 2 an uncaught C++
// exception, 3 an access violation whose reporter faults too).
struct CrashRequest {
    int32_t frame = 0;
    int32_t kind = 0;
};
CrashRequest crash_request_from(const std::string& knob);

// The marker the crash leaves (support\crash_unseen).
std::wstring crash_marker_path();

// The notice's line, as the Play and install pages show it.
extern const char* const crash_notice_text;

// Once per frame: takes the marker up after the first frame (nothing is
// added before it), ends the notice when something starts, and crashes on
// purpose at ZB_TEST_CRASH_AT_FRAME.
void crash_notice_frame();
// The notice ends (its "Open the support folder" was pressed, or something
// started): the marker goes.
void end_crash_notice();
