// The start-up benchmark's report, written by the launcher (ZB_BENCH_REPORT)
// and by the minimal window alike: "<QPC at the first Present> <peak working set>".
#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

inline void write_bench_report(const std::wstring& path, long long first_present) {
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return;
    fprintf(file, "%lld %llu\n", first_present, (unsigned long long)memory.PeakWorkingSetSize);
    fclose(file);
}
