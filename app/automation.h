// Runs driven by environment variables instead of a user: the play self-test
// (ZB_LAUNCHER_TEST), the install run (ZB_LAUNCHER_INSTALL), the update
// self-test (ZB_LAUNCHER_UPDATE_TEST) and the screenshot run (ZB_LAUNCHER_SHOT). They use the same operations as the
// pages, at fixed frames, and write small text reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/settings_file.h"
#include "state/launcher_state.h"

// From frame 20 on, the first frame on which the release check is not
// running and the banner has faded in; frame 600 at the latest.
bool screenshot_due(int32_t frame_count, bool release_check_done, bool banner_settled);

// True when any of the four automation variables was set at start.
bool automation_requested();

struct TestAssignment {
    std::string name;
    std::string value;
};
// "seconds[;name=value[,name=value...]]": the items after the first ';' that hold "=".
std::vector<TestAssignment> parse_test_assignments(const std::string& request);
// The seconds at the start of the value, read like atof.
double test_time_limit(const std::string& request);
// Settings by find_setting (atoi, no clamping), "key."/"pad." rows of the map.
void apply_test_assignments(const std::vector<TestAssignment>& assignments);

std::string settings_summary(const GameSettings& settings);
// printf into 512 bytes (cut to 511), then a line feed, appended to test_log.
void log_test_line(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

struct InstallFacts {
    LauncherMode mode;
    int32_t setup_state;
    uint32_t exit_code;
    bool game_built;
    bool disc_in_baserom;
    std::string status_text;
};
bool install_passed(const InstallFacts& facts);
// The result line and the last 15 log lines, each indented by two blanks.
std::string install_report(const InstallFacts& facts, const std::vector<std::string>& log_lines);
// The report of an install run whose disc image the check refused.
std::string disc_refused_report(const std::string& check_line);

// The update self-test's report: the result line, then every log line
// indented by two blanks. state is 3 (PASS) or anything else (FAIL).
std::string update_report(UpdateState state, const std::string& version, int64_t bytes, const std::string& message,
                          const std::vector<std::string>& log_lines);
extern const char* const no_update_report;      // "FAIL: no update found\n"
extern const char* const no_package_message;   // a newer release without a package for this mode

// The per-frame duties, in their order; true when a run has ended the loop.
bool play_self_test_frame(double now);
bool install_run_frame();
bool update_self_test_frame();
// At the exit: an update self-test that did not finish writes a FAIL report
// naming g_state.loop_end_reason.
void report_unfinished_update_test();
