// Portable half of the child runner: line cutting and the output log.
#include "process/child_process.h"

#include "base/platform.h"

namespace {

void end_line(LineCutter& cutter, const LineHandler& handler) {
    if (handler)
        handler(cutter.buffer);
    cutter.buffer.clear();
    cutter.column = 0;
}

// Back to the line's start: what came so far is the line in progress.
void return_to_start(LineCutter& cutter, const LineHandler& handler) {
    if (handler && !cutter.buffer.empty())
        handler("\r" + cutter.buffer);
}

void write_byte(LineCutter& cutter, char c) {
    if (cutter.column < cutter.buffer.size())
        cutter.buffer[cutter.column] = c;
    else if (cutter.buffer.size() < log_line_byte_limit)
        cutter.buffer.push_back(c);
    else
        return;  // past the bound: dropped up to the line's end
    cutter.column += 1;
}

}  // namespace

void cut_lines(LineCutter& cutter, const char* bytes, size_t count, const LineHandler& handler) {
    for (size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (cutter.after_cr) {
            cutter.after_cr = false;
            if (c == '\n') {
                end_line(cutter, handler);  // CR LF
                cutter.return_shown = false;
                continue;
            }
            if (!cutter.return_shown)
                return_to_start(cutter, handler);
            cutter.column = 0;
            cutter.return_shown = false;
        }
        if (c == '\n')
            end_line(cutter, handler);
        else if (c == '\r')
            cutter.after_cr = true;  // a line end or a return: the next byte tells
        else
            write_byte(cutter, c);
    }
    // The output paused after a CR (a progress line waits for its next
    // figure): the line in progress shows now, not at the next write.
    if (cutter.after_cr && !cutter.return_shown && !cutter.buffer.empty()) {
        return_to_start(cutter, handler);
        cutter.return_shown = true;
    }
}

void finish_lines(LineCutter& cutter, const LineHandler& handler) {
    cutter.after_cr = false;
    cutter.return_shown = false;
    if (!cutter.buffer.empty())
        end_line(cutter, handler);
    cutter.buffer.clear();
    cutter.column = 0;
}

static bool is_step_marker(const std::string& line) {
    // "== 3/7 x": only one-digit steps count and 0 is not a step.
    return line.size() >= 7 && line[0] == '=' && line[1] == '=' && line[2] == ' ' && line[3] >= '1' &&
           line[3] <= '9' && line[4] == '/';
}

void append_log_line(OutputLog& log, const std::string& marked) {
    std::lock_guard<std::mutex> lock(log.log_mutex);
    bool in_progress = !marked.empty() && marked[0] == '\r';
    const std::string line = in_progress ? marked.substr(1) : marked;
    if (log.last_in_progress && !log.lines.empty())
        log.lines.back() = line;  // rewritten in place
    else
        log.lines.push_back(line);
    log.last_in_progress = in_progress;
    if (log.lines.size() > log_line_limit) {
        // Erasing from the front once per 500 lines keeps the cost low.
        log.lines.erase(log.lines.begin(), log.lines.begin() + (log.lines.size() - log_lines_kept_after_trim));
    }
    if (is_step_marker(line)) {
        log.step.store(line[3] - '0');
        log.step_text = line.substr(3);
    }
    wake_frame_loop();  // the line shows in the next frame
}

void clear_log(OutputLog& log) {
    std::lock_guard<std::mutex> lock(log.log_mutex);
    log.lines.clear();
    log.last_in_progress = false;
}

void reset_log_for_setup(OutputLog& log, const std::string& step_text) {
    {
        std::lock_guard<std::mutex> lock(log.log_mutex);
        log.lines.clear();
        log.last_in_progress = false;
        log.step_text = step_text;
    }
    log.step.store(0);
}

void detach_waiter(ChildProcess& child) {
    if (!child.waiter.joinable())
        return;
    // A waiter whose child has ended ends right after: it is waited for, as
    // a thread let go after its end upsets MinGW's pthreads (see
    // base/background_work.h).
    if (child.finished.load())
        child.waiter.join();
    else
        child.waiter.detach();
}
