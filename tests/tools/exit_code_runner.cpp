// Test tool: runs a program, waits for it, and writes its Windows exit code
// to a file before ending with the same code.
//   exit_code_runner.exe <report file> <program> [arguments...]
// The program shares the runner's standard handles, so its output shows.
//
// Wine gives a program's Unix process about half a second to finish its Unix
// side after the last Windows thread has gone, and then kills it with
// SIGKILL. On a busy machine a Direct3D program can miss that window, and its
// parent sees -9 instead of the exit code the program returned. This runner
// reads the code from the Windows side, where it is already final.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: exit_code_runner <report file> <program> [arguments...]\n", stderr);
        return 2;
    }
    // The arguments are plain test options: quoting each whole is enough.
    std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
    for (int i = 3; i < argc; ++i)
        command += L" \"" + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    // Wine now and then answers a start with ERROR_INTERNAL_ERROR (seen once in
    // a full end-to-end run, never again alone): that one is tried again.
    bool started = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = CreateProcessW(argv[2], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &process) != 0;
        error = started ? 0 : GetLastError();
        if (!started && error != ERROR_INTERNAL_ERROR)
            break;
        if (!started)
            Sleep(500);
    }
    if (!started) {
        std::fprintf(stderr, "exit_code_runner: cannot start the program (error %lu)\n", error);
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    FILE* report = _wfopen(argv[1], L"wb");
    if (report) {
        std::fprintf(report, "%lu\n", code);
        std::fclose(report);
    }
    return (int)code;
}
