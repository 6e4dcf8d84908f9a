// A crash of the launcher leaves support\crash-<date>-<time>.dmp and .txt,
// and a marker; the next start shows one line about it until the player opens
// the support folder or starts something.
#pragma once

#include <cstdint>
#include <string>

// The .txt beside the minidump.
std::string crash_text(uint32_t code, uint64_t address, const std::string& module, uint64_t offset,
                       const std::string& version);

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
// Sets the handler that writes the report (Windows only; nothing natively),
// and takes it away when the launcher has ended.
void install_crash_handler();
void uninstall_crash_handler();
