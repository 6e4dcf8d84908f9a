// Starts a program and reports how long it took from the start to its first
// presented frame, and its peak working set, as the program's report says.
//   start_bench.exe <report file> <command line...>
// Prints "<milliseconds> <peak working set bytes>", and the worst gap between
// two frames and the gaps' 99th percentile in milliseconds (after the first
// ten frames) when the child reports them (ZB_BENCH_SECONDS). The child finds the report's path in ZB_BENCH_REPORT.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    std::wstring report = argv[1];
    std::wstring command;
    for (int i = 2; i < argc; ++i)
        command += (i > 2 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    DeleteFileW(report.c_str());
    SetEnvironmentVariableW(L"ZB_BENCH_REPORT", report.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    LARGE_INTEGER frequency, start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return 3;
    WaitForSingleObject(info.hProcess, 120000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    FILE* file = _wfopen(report.c_str(), L"rb");
    long long presented = 0;
    unsigned long long peak = 0;
    double worst_gap = -1, p99_gap = -1;
    if (!file || fscanf(file, "%lld %llu", &presented, &peak) != 2)
        return 4;
    if (fscanf(file, "%lf %lf", &worst_gap, &p99_gap) != 2)
        worst_gap = -1;
    fclose(file);
    printf("%.1f %llu", (double)(presented - start.QuadPart) * 1000.0 / (double)frequency.QuadPart, peak);
    if (worst_gap >= 0)
        printf(" %.2f %.2f", worst_gap, p99_gap);
    printf("\n");
    return 0;
}
