// Runs external programs (setup script, game, update script) with their output
// cut into lines on a waiter thread, and owns the shared output log that the
// progress panel draws.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ChildProcess {
    void* handle = nullptr;             // process handle of the latest successful start
    std::thread waiter;                 // waiter of the latest start, joinable until joined or detached
    std::atomic<bool> finished{true};   // false from a start until the exit code is stored
    std::atomic<uint32_t> exit_code{0}; // written before finished turns true
};

// A record counts as running while it has a handle and has not finished.
inline bool child_is_running(const ChildProcess& child) {
    return child.handle != nullptr && !child.finished.load();
}

// The output of the latest script run. log_mutex guards lines, step_text
// and last_in_progress; step is read without the lock.
struct OutputLog {
    std::mutex log_mutex;
    std::vector<std::string> lines;
    std::string step_text;
    std::atomic<int32_t> step{0};
    bool last_in_progress = false;  // the last line is still being rewritten (a progress line)
};

constexpr size_t log_line_limit = 2000;
constexpr size_t log_lines_kept_after_trim = 1501;

using LineHandler = std::function<void(const std::string&)>;
using EnvironmentList = std::vector<std::pair<std::wstring, std::wstring>>;

// A line longer than this is cut there; the rest of it, up to its LF, is dropped.
constexpr size_t log_line_byte_limit = 4096;

// Cuts a byte stream into lines across chunks, as a terminal shows them: LF
// ends a line, one CR right before the LF is dropped, and any other CR
// returns to the line's start, so what follows writes over it (a progress
// line of "10%\r20%\r" is one line, rewritten in place). Each time a CR
// returns, the line so far goes to the handler marked with a leading CR: the
// line in progress, which the log shows in place of its last one. A line
// never holds more than log_line_byte_limit bytes.
struct LineCutter {
    std::string buffer;
    size_t column = 0;      // where the next byte is written
    bool after_cr = false;  // a CR came last: an LF may still make it a line end
    bool return_shown = false;  // ...and the line in progress went out at the chunk's end
};
void cut_lines(LineCutter& cutter, const char* bytes, size_t count, const LineHandler& handler);
// At the end of output: an unfinished last line is delivered too.
void finish_lines(LineCutter& cutter, const LineHandler& handler);

// Appends one line to a log, trims 2001 lines to the newest 1501, and
// recognises step markers such as "== 3/7 Copying files". A line marked
// with a leading CR (the cutter's line in progress) takes the place of the
// last line while that one is in progress too; the line that ends it does.
void append_log_line(OutputLog& log, const std::string& line);
void clear_log(OutputLog& log);
// Clears the log and sets the step text under one lock, then the step to 0.
void reset_log_for_setup(OutputLog& log, const std::string& step_text);

// Starts a program. The command line is complete and already quoted; the
// working folder is the port folder. Returns true when the program started.
bool run_child(ChildProcess& child, const std::wstring& command_line, const EnvironmentList& environment,
               bool capture_output, bool hidden, LineHandler line_handler);
// Ends a running child with exit code 1; the waiter records the end as usual.
void terminate_child(ChildProcess& child);
// At launcher exit: waiters still attached are let go, children keep running.
void detach_waiter(ChildProcess& child);
