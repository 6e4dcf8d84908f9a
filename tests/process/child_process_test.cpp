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
        {{"a\rb\n"}, {"\ra", "b"}},                                 // a lone CR returns: "a" was the line in progress
        {{"abc"}, {"abc"}},
        {{"abc\n"}, {"abc"}},                                      // nothing more after a final LF
        {{"ab", "c\r", "\nd"}, {"\rabc", "abc", "d"}},             // CR and LF in different chunks: in progress, then whole
        {{std::string("a\0b\n", 4)}, {std::string("a\0b", 3)}},   // NUL stays in the line
        {{"a\r\r\n"}, {"\ra", "a"}},                                // CR, then CR LF: the line ends as it stands
        {{""}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut(c.chunks), c.expected);
}

// As a terminal shows them: a CR returns to the line's start and what
// follows writes over it; the log keeps one line for a progress line.
TEST(LineCutter, ACarriageReturnRewritesTheLineInPlaceAsATerminalWould) {
    EXPECT_EQ(cut({"Copying  10%\rCopying  20%\r", "Copying 100%\r\n"}),
              (Lines{"\rCopying  10%", "\rCopying  20%", "Copying 100%"}));
    EXPECT_EQ(cut({"Downloading 100%\rDone\n"}), (Lines{"\rDownloading 100%", "Doneloading 100%"}));
    EXPECT_EQ(cut({"\r\rx\n"}), (Lines{"x"})) << "returns on an empty line deliver nothing";

    OutputLog log;
    append_log_line(log, "== 1/7 Copying files");
    for (const std::string& line : cut({"  5%\r 50%\r100%\r\n", "next\n"}))
        append_log_line(log, line);
    EXPECT_EQ(log.lines, (Lines{"== 1/7 Copying files", "100%", "next"}));
    // A progress line with no LF at all stays one line while it runs.
    clear_log(log);
    LineCutter cutter;
    auto into_log = [&](const std::string& line) { append_log_line(log, line); };
    for (int i = 0; i < 10000; ++i) {
        std::string piece = std::to_string(i) + " of 10000\r";
        cut_lines(cutter, piece.data(), piece.size(), into_log);
    }
    EXPECT_EQ(log.lines, (Lines{"9999 of 10000"}));
}

TEST(LineCutter, ALineIsBoundedInBytes) {
    std::string huge(3 * log_line_byte_limit, 'x');
    Lines lines = cut({huge.substr(0, 5000), huge.substr(5000) + "\nafter\n"});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(log_line_byte_limit, 'x'));
    EXPECT_EQ(lines[1], "after");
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
