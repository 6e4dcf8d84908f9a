// Portable half of the child runner: line cutting and the output log.
#include "process/child_process.h"

void cut_lines(LineCutter& cutter, const char* bytes, size_t count, const LineHandler& handler) {
    for (size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (c != '\n') {
            cutter.buffer.push_back(c);
            continue;
        }
        if (!cutter.buffer.empty() && cutter.buffer.back() == '\r')
            cutter.buffer.pop_back();
        if (handler)
            handler(cutter.buffer);
        cutter.buffer.clear();
    }
}

void finish_lines(LineCutter& cutter, const LineHandler& handler) {
    if (!cutter.buffer.empty() && handler)
        handler(cutter.buffer);
    cutter.buffer.clear();
}

static bool is_step_marker(const std::string& line) {
    // "== 3/7 x": only one-digit steps count and 0 is not a step.
    return line.size() >= 7 && line[0] == '=' && line[1] == '=' && line[2] == ' ' && line[3] >= '1' &&
           line[3] <= '9' && line[4] == '/';
}

void append_log_line(OutputLog& log, const std::string& line) {
    std::lock_guard<std::mutex> lock(log.log_mutex);
    log.lines.push_back(line);
    if (log.lines.size() > log_line_limit) {
        // Erasing from the front once per 500 lines keeps the cost low.
        log.lines.erase(log.lines.begin(), log.lines.begin() + (log.lines.size() - log_lines_kept_after_trim));
    }
    if (is_step_marker(line)) {
        log.step.store(line[3] - '0');
        log.step_text = line.substr(3);
    }
}

void clear_log(OutputLog& log) {
    std::lock_guard<std::mutex> lock(log.log_mutex);
    log.lines.clear();
}

void reset_log_for_setup(OutputLog& log, const std::string& step_text) {
    {
        std::lock_guard<std::mutex> lock(log.log_mutex);
        log.lines.clear();
        log.step_text = step_text;
    }
    log.step.store(0);
}

void detach_waiter(ChildProcess& child) {
    if (!child.waiter.joinable())
        return;
    // A waiter whose child has ended ends right after: it is waited for, as
    // a thread let go after its end upsets MinGW's pthreads (see
    // core/detached_thread.h).
    if (child.finished.load())
        child.waiter.join();
    else
        child.waiter.detach();
}
