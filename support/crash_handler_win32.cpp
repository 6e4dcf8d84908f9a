// The unhandled-exception filter: a minidump (dbghelp loaded only now), the
// text beside it and the marker for the next start, then the process ends
// with the exception's code.
#include "support/crash_report.h"

#include <windows.h>
#include <dbghelp.h>

#include "support/support_file.h"
#include "core/launcher_state.h"
#include "core/platform.h"

namespace {

typedef BOOL(WINAPI* MiniDumpWriteDumpCall)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                            PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

void write_minidump(const std::wstring& path, EXCEPTION_POINTERS* info) {
    HMODULE dbghelp = LoadLibraryW(L"dbghelp.dll");
    auto write = dbghelp ? (MiniDumpWriteDumpCall)(void*)GetProcAddress(dbghelp, "MiniDumpWriteDump") : nullptr;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (write && file != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION exception = {GetCurrentThreadId(), info, FALSE};
        write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception, nullptr, nullptr);
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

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
    return utf16_to_utf8(full.substr(full.find_last_of(L"\\/") + 1));
}

LONG WINAPI write_crash_report(EXCEPTION_POINTERS* info) {
    std::wstring folder = support_folder();
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring base = folder + L"\\crash-" + utf8_to_utf16(file_time_stamp());
    write_minidump(base + L".dmp", info);
    uint32_t code = info->ExceptionRecord->ExceptionCode;
    void* address = info->ExceptionRecord->ExceptionAddress;
    uint64_t offset = 0;
    std::string module = module_of(address, &offset);
    write_file_replacing(base + L".txt", crash_text(code, (uint64_t)address, module, offset, g_state.launcher_version));
    write_file_replacing(crash_marker_path(), "");
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void install_crash_handler() { SetUnhandledExceptionFilter(write_crash_report); }

void uninstall_crash_handler() { SetUnhandledExceptionFilter(nullptr); }
