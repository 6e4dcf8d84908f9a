// Child output through the launcher's runner (run_child cutting lines into
// append_log_line) against a raw read of the same child's pipe, in one run.
// The child is this program again, writing 200,000 lines of 100 bytes.
//   child_output_bench.exe            prints both rates and the ratio
//   child_output_bench.exe write      the child
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/platform.h"
#include "process/child_process.h"
#include "state/launcher_state.h"

namespace {

const int line_count = 200000;

int write_lines() {
    std::string line(98, 'x');
    line += "\r\n";  // 100 bytes with the line end
    std::string chunk;
    for (int i = 0; i < 655; ++i)
        chunk += line;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    for (int left = line_count; left > 0; left -= 655) {
        size_t lines = std::min(left, 655);
        WriteFile(out, chunk.data(), (DWORD)(lines * line.size()), &written, nullptr);
    }
    return 0;
}

double now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}

std::wstring writer_command() { return L"\"" + module_path() + L"\" write"; }

// Lines per second of a plain ReadFile loop on the child's pipe.
double raw_pipe_rate() {
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, TRUE};
    HANDLE read_end, write_end;
    CreatePipe(&read_end, &write_end, &security, 0);
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = write_end;
    PROCESS_INFORMATION info = {};
    std::wstring command = writer_command();
    double start = now();
    CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    CloseHandle(write_end);
    std::vector<char> buffer(65536);
    long long lines = 0;
    DWORD got = 0;
    while (ReadFile(read_end, buffer.data(), (DWORD)buffer.size(), &got, nullptr) && got > 0)
        lines += std::count(buffer.data(), buffer.data() + got, '\n');
    WaitForSingleObject(info.hProcess, INFINITE);
    double seconds = now() - start;
    CloseHandle(read_end);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    if (lines != line_count)
        fprintf(stderr, "raw read saw %lld lines\n", lines);
    return lines / seconds;
}

// Lines per second through run_child into the shared log, as a setup run goes.
double launcher_rate() {
    clear_log(g_state.log);
    std::atomic<long long> lines{0};
    ChildProcess child;
    double start = now();
    run_child(child, writer_command(), {}, true, true, [&](const std::string& line) {
        append_log_line(g_state.log, line);
        lines.fetch_add(1);
    });
    while (!child.finished.load())
        Sleep(1);
    double seconds = now() - start;
    if (child.waiter.joinable())
        child.waiter.join();
    if (lines.load() != line_count)
        fprintf(stderr, "run_child saw %lld lines\n", lines.load());
    return lines.load() / seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"write")
        return write_lines();
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    set_port_folder(folder);
    std::vector<double> raw, launcher;
    for (int run = 0; run < 5; ++run) {
        raw.push_back(raw_pipe_rate());
        launcher.push_back(launcher_rate());
    }
    printf("child output, 200,000 lines of 100 bytes, median of 5 runs each:\n");
    printf("  raw pipe read (baseline)             %10.0f lines/s\n", median(raw));
    printf("  run_child + append_log_line          %10.0f lines/s\n", median(launcher));
    printf("  ratio                                %10.2f   (target: at least 0.5)\n", median(launcher) / median(raw));
    return 0;
}
