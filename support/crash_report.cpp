#include "support/crash_report.h"

#include <cstdio>

#include "support/support_file.h"
#include "core/launcher_state.h"
#include "core/paths.h"
#include "core/platform.h"

const char* const crash_notice_text = "The launcher closed unexpectedly last time. A report is in support\\.";

std::string crash_text(uint32_t code, uint64_t address, const std::string& module, uint64_t offset,
                       const std::string& version) {
    char text[512];
    snprintf(text, sizeof(text),
             "The Zarvel Brimlet launcher (version %s) closed unexpectedly.\r\n"
             "Exception code: 0x%08X\r\nAddress: 0x%016llX\r\nModule: %s + 0x%llX\r\n"
             "The minidump beside this file (.dmp) shows where; attach both to a bug report.\r\n",
             version.empty() ? "development build" : version.c_str(), code, (unsigned long long)address,
             module.empty() ? "unknown" : module.c_str(), (unsigned long long)offset);
    return text;
}

std::wstring crash_marker_path() { return root_path(L"support\\crash_unseen"); }

void end_crash_notice() {
    g_state.crash_notice = false;
    delete_file(crash_marker_path());
}

void crash_notice_frame() {
    if (g_state.frame_count == 1)
        g_state.crash_notice = path_exists(crash_marker_path());
    if (g_state.crash_notice && (launcher_busy() || update_in_progress()))
        end_crash_notice();
    if (g_state.crash_at_frame > 0 && g_state.frame_count >= g_state.crash_at_frame) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;  // the test's crash: an access violation like a real one
    }
}

