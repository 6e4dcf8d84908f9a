// The launcher's download path on its own: WinHTTP over TLS, 256 KiB chunks
// stream to disk with SHA-256 on the way, the size and zip checks. Prints
// one line "bytes seconds peak_working_set_bytes check_seconds" for
// download_bench.py (check_seconds: the package check alone, run again).
//   download_bench.exe launcher <https address> <port folder> <sha256 hex or ->
//   download_bench.exe reads <https address>
//   download_bench.exe plain <https address>
// The last two are baselines inside Wine, reading the same answer into one
// buffer with no file and no hash: `reads` through the launcher's own read
// function (the request's own thread reads, the caller takes from its ring,
// so that a Cancel is heard at once), `plain` a bare synchronous WinHTTP
// loop as its documentation shows it.
#include <windows.h>
#include <psapi.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>

#include "base/paths.h"
#include "base/platform.h"
#include "state/launcher_state.h"
#include "update/download_apply.h"
#include "update/https_address.h"
#include "update/package_checks.h"

static char buffer[65536];

static bool read_with_launcher_reads(const std::string& url) {
    HttpsAddress address;
    PackageSource source = https_package_source();
    uint32_t status = 0;
    std::string length;
    if (!split_https_address(url, &address) || !source.open(address, &status, &length) || status != 200)
        return false;
    size_t got = 0;
    int64_t total = 0;
    while (source.read(buffer, sizeof(buffer), &got) && got > 0)
        total += (int64_t)got;
    source.close();
    g_state.download_bytes.store(total);
    return true;
}

static bool read_with_plain_winhttp(const std::string& url) {
    HttpsAddress address;
    if (!split_https_address(url, &address))
        return false;
    HINTERNET session = WinHttpOpen(L"download_bench", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = WinHttpConnect(session, utf8_to_utf16(address.host).c_str(), address.port, 0);
    HINTERNET request = WinHttpOpenRequest(connection, L"GET", utf8_to_utf16(address.path).c_str(), nullptr,
                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    bool ok = request && WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
              WinHttpReceiveResponse(request, nullptr);
    int64_t total = 0;
    for (DWORD available = 0, got = 0; ok;) {
        ok = WinHttpQueryDataAvailable(request, &available);
        if (!ok || available == 0)
            break;
        ok = WinHttpReadData(request, buffer, std::min(available, (DWORD)sizeof(buffer)), &got);
        total += got;
    }
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
    g_state.download_bytes.store(total);
    return ok;
}

int wmain(int argc, wchar_t** argv) {
    std::wstring mode = argc > 1 ? argv[1] : L"";
    bool baseline = argc == 3 && (mode == L"reads" || mode == L"plain");
    if (!baseline && !(argc == 5 && mode == L"launcher"))
        return 2;
    std::string url = utf16_to_utf8(argv[2]);

    LARGE_INTEGER frequency, start, end, check_start = {}, check_end = {};
    QueryPerformanceFrequency(&frequency);
    bool ok;
    if (baseline) {
        QueryPerformanceCounter(&start);
        ok = mode == L"reads" ? read_with_launcher_reads(url) : read_with_plain_winhttp(url);
        QueryPerformanceCounter(&end);
    } else {
        set_port_folder(argv[3]);
        create_folder(root_path(L"build"));
        create_folder(root_path(L"build\\update"));
        std::wstring digest = argv[4];
        DownloadJob job{url, -1, digest == L"-" ? std::string() : utf16_to_utf8(digest)};
        QueryPerformanceCounter(&start);
        ok = download_to_temporary(job, https_package_source());
        QueryPerformanceCounter(&end);
        // The package check that ended the download, once more on the same
        // file: its share of the time above.
        uint64_t size = 0;
        std::wstring path = update_download_path();
        ReleaseZipFacts facts;
        QueryPerformanceCounter(&check_start);
        if (ok && file_size(path, &size))
            is_release_zip(size, [&](uint64_t offset, size_t count, std::string* bytes) {
                return read_file_at(path, offset, count, bytes);
            }, &facts);
        QueryPerformanceCounter(&check_end);
        delete_file(path);
    }
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    if (!ok) {
        fprintf(stderr, "download failed: %s\n", g_state.update_message.c_str());
        return 1;
    }
    printf("%lld %.6f %llu %.6f\n", (long long)g_state.download_bytes.load(),
           (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart,
           (unsigned long long)memory.PeakWorkingSetSize,
           (double)(check_end.QuadPart - check_start.QuadPart) / (double)frequency.QuadPart);
    return 0;
}
