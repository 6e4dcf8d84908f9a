// Line cutting across chunks and the shared output log.
#include <gtest/gtest.h>

#include "process/child_process.h"

namespace {

std::vector<std::string> cut(const std::vector<std::string>& chunks) {
    std::vector<std::string> lines;
    LineCutter cutter;
    auto handler = [&](const std::string& line) { lines.push_back(line); };
    for (const std::string& chunk : chunks)
        cut_lines(cutter, chunk.data(), chunk.size(), handler);
    finish_lines(cutter, handler);
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineCutter, CutsLinesByTheRulesOfTheRunner) {
    struct Case {
        Lines chunks;
        Lines expected;
    };
    const Case cases[] = {
        {{"a\r\nb"}, {"a", "b"}},                                  // last line without LF arrives at the end
        {{"\r\n"}, {""}},                                          // CR LF alone is one empty line
        {{"\n\n"}, {"", ""}},                                      // two empty lines
        {{"a\rb\n"}, {"a\rb"}},                                    // a CR not before the LF stays
        {{"abc"}, {"abc"}},
        {{"abc\n"}, {"abc"}},                                      // nothing more after a final LF
        {{"ab", "c\r", "\nd"}, {"abc", "d"}},                      // CR and LF in different chunks
        {{std::string("a\0b\n", 4)}, {std::string("a\0b", 3)}},   // NUL stays in the line
        {{"a\r\r\n"}, {"a\r"}},                                    // only one CR is removed
        {{""}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut(c.chunks), c.expected);
}

TEST(LineCutter, LineSplitAcrossTwoReadsArrivesWhole) {
    std::string line(1500, 'x');
    std::string bytes = line + "\nend\n";
    Lines lines = cut({bytes.substr(0, 1024), bytes.substr(1024)});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], line);
    EXPECT_EQ(lines[1], "end");
}

TEST(OutputLog, TrimsTo1501NewestLinesAtThe2001st) {
    OutputLog log;
    for (int i = 1; i <= 2000; ++i)
        append_log_line(log, "line " + std::to_string(i));
    EXPECT_EQ(log.lines.size(), 2000u);
    append_log_line(log, "line 2001");
    ASSERT_EQ(log.lines.size(), 1501u);
    EXPECT_EQ(log.lines.front(), "line 501");
    EXPECT_EQ(log.lines.back(), "line 2001");
}

TEST(OutputLog, RecognisesStepMarkers) {
    struct Case {
        std::string line;
        int step;             // 0: not a marker
        std::string text;
    };
    const Case cases[] = {
        {"== 3/7 Copying", 3, "3/7 Copying"},
        {"== 3/7 Building the game", 3, "3/7 Building the game"},
        {"== 3/7 ", 3, "3/7 "},   // seven bytes: a marker
        {"== 3/7", 0, ""},        // six bytes: not one
        {"==3/7 Copying", 0, ""},
        {"== 0/7 x", 0, ""},
        {"== 12/7 x", 0, ""},
        {"= 3/7 xx", 0, ""},
        {"== 9/9 last", 9, "9/9 last"},
    };
    for (const Case& c : cases) {
        OutputLog log;
        log.step_text = "before";
        append_log_line(log, c.line);
        EXPECT_EQ(log.step.load(), c.step) << c.line;
        EXPECT_EQ(log.step_text, c.step ? c.text : "before") << c.line;
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], c.line);  // the marker stays in the log
    }
}

TEST(OutputLog, SetupResetClearsLinesAndStep) {
    OutputLog log;
    append_log_line(log, "== 4/7 x");
    append_log_line(log, "");
    EXPECT_EQ(log.lines.size(), 2u);  // empty lines are kept
    reset_log_for_setup(log, "Starting the setup...");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(log.step.load(), 0);
    EXPECT_EQ(log.step_text, "Starting the setup...");
    append_log_line(log, "kept");
    clear_log(log);
    EXPECT_TRUE(log.lines.empty());
}

TEST(ChildProcess, NeverStartedRecordIsNotRunning) {
    ChildProcess child;
    EXPECT_TRUE(child.finished.load());
    EXPECT_FALSE(child_is_running(child));
}
