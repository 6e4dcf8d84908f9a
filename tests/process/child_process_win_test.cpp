// The child runner with real processes: the test exe runs itself in its
// "--child" modes (see main_win.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <thread>

#include "base/platform.h"
#include "process/child_process.h"
#include "state/launcher_state.h"
#include "tests/helpers/temp_folder.h"

namespace {

// The exe's path stands in quotes, so a folder with spaces stays one argument. The words after
// --child pick the mode and are added as they are: a caller quotes its own spaces, as the echo
// call below does.
std::wstring self_command(const std::wstring& arguments) {
    return L"\"" + module_path() + L"\" --child " + arguments;
}

// Looks every 10 ms, so seconds * 100 rounds make up the limit: 20 seconds are 2000 rounds. Sleep
// may last longer than asked, so the limit is the least time waited, not the most. False means the
// child had not ended by then.
bool wait_finished(ChildProcess& child, int seconds = 20) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (child.finished.load())
            return true;
        Sleep(10);
    }
    return false;
}

// The handler keeps a pointer to this object, so a Collected must stay where it is as long as
// lines can still arrive. lines() copies under the log's mutex, which gives the caller a list that
// no longer changes.
struct Collected {
    OutputLog log;
    LineHandler handler() {
        return [this](const std::string& line) { append_log_line(log, line); };
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(log.log_mutex);
        return log.lines;
    }
};

}  // namespace

TEST(RunChild, CapturesLinesAcrossWritesAndRecordsTheExitCode) {
    TempFolder folder;
    ChildProcess child;
    Collected out;
    ASSERT_TRUE(run_child(child, self_command(L"chunks"), {}, true, true, out.handler()));
    EXPECT_TRUE(child.handle != nullptr);
    ASSERT_TRUE(wait_finished(child));
    EXPECT_EQ(out.lines(), (std::vector<std::string>{"first part", "last"}));
    EXPECT_EQ(child.exit_code.load(), 0u);

    // The same record runs again; the old waiter is joined, the new code lands.
    ASSERT_TRUE(run_child(child, self_command(L"echo \"== 2/7 Step\""), {}, true, true, out.handler()));
    // finished was true after the first run, so this wait means something only if run_child has
    // set it back before it returns. Otherwise the check of the code could still meet the 0 of the
    // first run.
    ASSERT_TRUE(wait_finished(child));
    EXPECT_EQ(child.exit_code.load(), 7u);
    // The child's echoed line is a step marker, so the handler's append_log_line takes the 2 out
    // of "== 2/7 Step".
    EXPECT_EQ(out.log.step.load(), 2);
    detach_waiter(child);
}

TEST(RunChild, WorkingFolderIsThePortFolder) {
    TempFolder folder;
    ChildProcess child;
    Collected out;
    ASSERT_TRUE(run_child(child, self_command(L"cwd"), {}, true, true, out.handler()));
    ASSERT_TRUE(wait_finished(child));
    ASSERT_EQ(out.lines().size(), 1u);
    // No folder is passed to run_child, yet the child has to report exactly folder.path. Captured
    // lines are UTF-8, so the line is widened before it is compared.
    EXPECT_EQ(utf8_to_utf16(out.lines()[0]), folder.path);
    detach_waiter(child);
}

TEST(RunChild, EnvironmentPairsReachTheChildAndAreRemovedAfterwards) {
    TempFolder folder;
    // A value set beforehand separates the outcomes: the child must see "1" and not this text, and
    // the text must not come back afterwards.
    SetEnvironmentVariableW(L"ZB_NOPAUSE", L"earlier value");
    ChildProcess child;
    Collected out;
    ASSERT_TRUE(run_child(child, self_command(L"env ZB_NOPAUSE"), {{L"ZB_NOPAUSE", L"1"}}, true, true, out.handler()));
    ASSERT_TRUE(wait_finished(child));
    EXPECT_EQ(out.lines(), std::vector<std::string>{"1"});
    wchar_t buffer[64];
    // GetEnvironmentVariableW returns 0 for a variable that does not exist.
    EXPECT_EQ(GetEnvironmentVariableW(L"ZB_NOPAUSE", buffer, 64), 0u);  // gone, not restored

    // Also removed when the start fails.
    ChildProcess failed;
    EXPECT_FALSE(run_child(failed, L"zb_no_such_program_here.exe", {{L"ZB_NOPAUSE", L"1"}}, true, true, nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(L"ZB_NOPAUSE", buffer, 64), 0u);
    detach_waiter(child);
}

TEST(RunChild, FailedStartLeavesTheRecordUntouched) {
    TempFolder folder;
    ChildProcess child;
    EXPECT_FALSE(run_child(child, L"zb_no_such_program_here.exe", {}, true, true, nullptr));
    EXPECT_TRUE(child.finished.load());
    // These are the values of a record that was never started, so a failed start cannot be
    // mistaken for a running child.
    EXPECT_EQ(child.handle, nullptr);
    EXPECT_FALSE(child_is_running(child));
}

TEST(RunChild, TerminatedChildEndsWithCodeOneAndKeepsItsOutput) {
    TempFolder folder;
    ChildProcess child;
    Collected out;
    ASSERT_TRUE(run_child(child, self_command(L"sleep"), {}, true, true, out.handler()));
    // Waits up to 5 s (500 times 10 ms) for the child's first line. A kill before that line would
    // leave nothing for the output check below to find.
    for (int i = 0; i < 500 && out.lines().empty(); ++i)
        Sleep(10);
    EXPECT_TRUE(child_is_running(child));
    terminate_child(child);
    ASSERT_TRUE(wait_finished(child));
    EXPECT_EQ(child.exit_code.load(), 1u);
    EXPECT_EQ(out.lines(), std::vector<std::string>{"before the kill"});
    EXPECT_FALSE(child_is_running(child));
    detach_waiter(child);
}

TEST(RunChild, WithoutCaptureNothingIsLogged) {
    TempFolder folder;
    ChildProcess child;
    Collected out;
    ASSERT_TRUE(run_child(child, self_command(L"echo text"), {}, false, false, out.handler()));
    ASSERT_TRUE(wait_finished(child));
    // Code 7 shows that the echo mode did run, so the empty log means the output was not captured,
    // not that there was no child.
    EXPECT_EQ(child.exit_code.load(), 7u);
    EXPECT_TRUE(out.lines().empty());
    detach_waiter(child);
}

TEST(RunChild, LongOutputIsCappedInTheLog) {
    TempFolder folder;
    ChildProcess child;
    Collected out;
    ASSERT_TRUE(run_child(child, self_command(L"many 2600"), {}, true, true, out.handler()));
    ASSERT_TRUE(wait_finished(child));
    std::vector<std::string> lines = out.lines();
    // Trimmed at line 2001 (to 501..2001) and at line 2501 (to 1001..2501), then 99 more.
    ASSERT_EQ(lines.size(), 1600u);
    EXPECT_EQ(lines.front(), "line 1001");
    EXPECT_EQ(lines.back(), "line 2600");
    detach_waiter(child);
}
