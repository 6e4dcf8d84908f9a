// The unhandled-exception filter and its reporter. The filter runs on the
// crashing thread, whose stack or heap may be what broke (a stack overflow
// leaves it a few pages), so it only hands the exception to a reporter
// thread started with the handler and waits for it, bounded. The reporter
// writes the .txt and the marker first (a dump that hangs still leaves them),
// then the minidump. A second fault while reporting ends the process at once
// with the first one's code. An uncaught C++ exception reaches the filter
// through the terminate handler, with its message.
#include "support/crash_handler.h"
#include "support/crash_report.h"

#include <windows.h>
#include <dbghelp.h>

#include <cstdio>
#include <exception>
#include <string>

#include "base/platform.h"
#include "base/text.h"
#include "state/launcher_state.h"
#include "support/support_file.h"

namespace {

typedef BOOL(WINAPI* MiniDumpWriteDumpCall)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                            PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

const DWORD uncaught_cxx_code = 0xE06D7363;  // the code C++ exceptions are raised with on Windows
const DWORD report_wait_ms = 60000;
const DWORD second_fault_test_code = 0xE0000002;

// Plain data only: the handler outlives main, and its statics' destructors.
struct Reporter {
    HANDLE wake = nullptr;  // the filter (or the end) wakes the reporter
    HANDLE done = nullptr;  // the reporter has written what it could
    HANDLE thread = nullptr;
    volatile LONG entered = 0;
    volatile LONG quitting = 0;
    EXCEPTION_POINTERS* info = nullptr;
    DWORD crashed_thread = 0;
    DWORD first_code = 0;
    char cxx_message[512] = {};
    LPTOP_LEVEL_EXCEPTION_FILTER previous = nullptr;
    std::terminate_handler previous_terminate = nullptr;
};
Reporter reporter;

std::string module_of(void* address, uint64_t* offset) {
    HMODULE module = nullptr;
    *offset = 0;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCWSTR)address, &module))
        return std::string();
    wchar_t name[MAX_PATH] = {};
    GetModuleFileNameW(module, name, MAX_PATH);
    *offset = (uint64_t)((char*)address - (char*)module);
    std::wstring full = name;
    return utf16_to_utf8(file_name_of(full));
}

// What the dump may hold: the threads' stacks and registers and the modules'
// list, without the modules' paths (they hold the player's folders) and
// without memory no stack refers to. Windows' dbghelp honours both filters;
// Wine 8's does not (its dumps still hold the port folder's path).
const MINIDUMP_TYPE dump_type = (MINIDUMP_TYPE)(MiniDumpNormal | MiniDumpFilterMemory | MiniDumpFilterModulePaths);

void write_minidump(const std::wstring& path) {
    HMODULE dbghelp = LoadLibraryW(L"dbghelp.dll");
    auto write = dbghelp ? (MiniDumpWriteDumpCall)(void*)GetProcAddress(dbghelp, "MiniDumpWriteDump") : nullptr;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (write && file != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION exception = {reporter.crashed_thread, reporter.info, FALSE};
        write(GetCurrentProcess(), GetCurrentProcessId(), file, dump_type, &exception, nullptr, nullptr);
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

std::string what_it_was(DWORD code) {
    if (code == EXCEPTION_STACK_OVERFLOW)
        return "a stack overflow";
    if (code == EXCEPTION_ACCESS_VIOLATION)
        return "an access violation";
    if (code == uncaught_cxx_code)
        return std::string("an uncaught C++ exception") +
               (reporter.cxx_message[0] ? std::string(": ") + reporter.cxx_message : std::string());
    return "";
}

void write_report() {
    std::wstring folder = support_folder();
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring base = folder + L"\\crash-" + utf8_to_utf16(file_time_stamp());
    DWORD code = reporter.info->ExceptionRecord->ExceptionCode;
    void* address = reporter.info->ExceptionRecord->ExceptionAddress;
    uint64_t offset = 0;
    std::string module = module_of(address, &offset);
    // The text and the marker first: a dump that hangs still leaves them.
    write_file_replacing(base + L".txt", crash_text(code, (uint64_t)address, module, offset,
                                                    g_state.launcher_version, what_it_was(code)));
    write_file_replacing(crash_marker_path(), "");
    if (g_state.crash_kind == 3)  // the test's second fault, while reporting
        RaiseException(second_fault_test_code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    write_minidump(base + L".dmp");
}

DWORD WINAPI reporter_thread(void*) {
    WaitForSingleObject(reporter.wake, INFINITE);
    if (!reporter.quitting)
        write_report();
    SetEvent(reporter.done);
    return 0;
}

LONG WINAPI crash_filter(EXCEPTION_POINTERS* info) {
    if (InterlockedExchange(&reporter.entered, 1) != 0) {
        // A second fault while reporting (the reporter's own, or another
        // thread's): the process ends now, with the first one's code.
        TerminateProcess(GetCurrentProcess(), reporter.first_code);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    reporter.first_code = info->ExceptionRecord->ExceptionCode;
    reporter.info = info;
    reporter.crashed_thread = GetCurrentThreadId();
    if (reporter.thread && !reporter.quitting) {
        SetEvent(reporter.wake);
        WaitForSingleObject(reporter.done, report_wait_ms);
    }
    TerminateProcess(GetCurrentProcess(), reporter.first_code);
    return EXCEPTION_EXECUTE_HANDLER;
}

// std::terminate with an exception in flight: its message, then the filter.
void on_terminate() {
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            snprintf(reporter.cxx_message, sizeof(reporter.cxx_message), "%s", e.what());
        } catch (...) {
            snprintf(reporter.cxx_message, sizeof(reporter.cxx_message), "%s", "(not a std::exception)");
        }
    }
    RaiseException(uncaught_cxx_code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    TerminateProcess(GetCurrentProcess(), uncaught_cxx_code);
}

}  // namespace

void install_crash_handler() {
    reporter.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    reporter.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    reporter.thread = CreateThread(nullptr, 256 * 1024, reporter_thread, nullptr, 0, nullptr);
    // Room for the filter after a stack overflow on this thread.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    reporter.previous = SetUnhandledExceptionFilter(crash_filter);
    reporter.previous_terminate = std::set_terminate(on_terminate);
}

void uninstall_crash_handler() {
    if (!reporter.thread)
        return;
    std::set_terminate(reporter.previous_terminate);
    SetUnhandledExceptionFilter(reporter.previous);
    InterlockedExchange(&reporter.quitting, 1);
    SetEvent(reporter.wake);
    WaitForSingleObject(reporter.thread, 5000);
    CloseHandle(reporter.thread);
    reporter.thread = nullptr;
}

bool crash_handler_filter_is_ours() {
    LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(current);
    return current == crash_filter;
}
