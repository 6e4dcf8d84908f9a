/*
 * Words the crash report, shows a notice about it on the next run, and can crash on purpose for a
 * test. A marker file links the two runs: frame one sets the flag in g_state from it, and ending
 * the notice clears the flag and deletes the file together. The frame function needs a call on
 * each frame, as it also fires the test crash.
 */
#include "support/crash_report.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "base/paths.h"
#include "base/platform.h"
#include "state/launcher_state.h"
#include "support/support_file.h"

const char* const crash_notice_text = "The launcher closed unexpectedly last time. A report is in support\\.";

// snprintf cuts the text at 1023 bytes and still ends it. A code of 0xC00000FD with `what` as "a
// stack overflow" prints "0xC00000FD (a stack overflow)"; an empty `what` drops the brackets too.
std::string crash_text(uint32_t code, uint64_t address, const std::string& module, uint64_t offset,
                       const std::string& version, const std::string& what) {
    char text[1024];
    snprintf(text, sizeof(text),
             "The Zarvel Brimlet launcher (version %s) closed unexpectedly.\r\n"
             "Exception code: 0x%08X%s%s%s\r\nAddress: 0x%016llX\r\nModule: %s + 0x%llX\r\n"
             "The minidump beside this file (.dmp) shows where; attach both to a bug report. It holds the "
             "threads' stacks and registers and the list of modules; Windows leaves the modules' paths and "
             "other memory out of it (under Wine it can still hold them).\r\n",
             version.empty() ? "development build" : version.c_str(), code, what.empty() ? "" : " (",
             what.c_str(), what.empty() ? "" : ")", (unsigned long long)address,
             module.empty() ? "unknown" : module.c_str(), (unsigned long long)offset);
    return text;
}

// atoi stops at the colon, so "120:throw" gives frame 120 and kind 2. No suffix, or an unknown
// one, gives kind 0.
CrashRequest crash_request_from(const std::string& knob) {
    CrashRequest request;
    request.frame = atoi(knob.c_str());
    size_t colon = knob.find(':');
    std::string how = colon == std::string::npos ? "" : knob.substr(colon + 1);
    request.kind = how == "stack" ? 1 : how == "throw" ? 2 : how == "twice" ? 3 : 0;
    return request;
}

namespace {

// Deep enough to use up any stack: each call keeps a page of its own. The
// recursion without end is the point (the test's stack overflow).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int overflow_the_stack(volatile int depth) {
    volatile char page[4096];
    page[0] = (char)depth;
    // Adding page[0] after the call keeps this frame in use, so the recursion cannot be turned
    // into a loop.
    return overflow_the_stack(depth + 1) + page[0];
}
#pragma GCC diagnostic pop

}  // namespace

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
    // Zero or less means no test crash. Kinds 0 and 3 both fall through to the null write.
    if (g_state.crash_at_frame > 0 && g_state.frame_count >= g_state.crash_at_frame) {
        if (g_state.crash_kind == 1)
            overflow_the_stack(0);
        if (g_state.crash_kind == 2)
            throw std::runtime_error("the test's uncaught exception");
        volatile int* nowhere = nullptr;
        *nowhere = 1;  // the test's crash: an access violation like a real one
    }
}

