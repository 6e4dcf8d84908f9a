// The crash handler as the process sees it: the launcher's filter while it
// is installed, and the one before it put back when it goes.
#include <gtest/gtest.h>

#include <windows.h>

#include "support/crash_handler.h"
#include "support/crash_report.h"

namespace {
LONG WINAPI someone_elses_filter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }
}  // namespace

TEST(CrashHandler, InstalledThenThePreviousFilterComesBack) {
    LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(someone_elses_filter);
    install_crash_handler();
    EXPECT_TRUE(crash_handler_filter_is_ours());
    uninstall_crash_handler();
    EXPECT_FALSE(crash_handler_filter_is_ours());
    LPTOP_LEVEL_EXCEPTION_FILTER now = SetUnhandledExceptionFilter(before);
    EXPECT_EQ(now, someone_elses_filter) << "the filter there was before is back";
}
