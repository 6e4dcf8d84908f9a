// Windows half of the child runner: CreateProcessW with an optional output
// pipe, and one waiter thread per start.
#include "process/child_process.h"

#include <windows.h>

#include <vector>

#include "base/paths.h"
#include "base/platform.h"

namespace {

struct WaiterPackage {
    ChildProcess* child;
    HANDLE read_end;   // owned by the waiter; null when nothing is captured
    HANDLE process;
    LineHandler handler;
};

void wait_for_child(WaiterPackage package) {
    if (package.read_end) {
        LineCutter cutter;
        // A read returns whatever has arrived, so a large buffer keeps the log
        // live and saves a round trip per kilobyte (Wine pays dearly for those).
        std::vector<char> chunk(65536);
        for (;;) {
            DWORD got = 0;
            // A broken pipe means every writer has closed its end.
            if (!ReadFile(package.read_end, chunk.data(), (DWORD)chunk.size(), &got, nullptr) || got == 0)
                break;
            cut_lines(cutter, chunk.data(), got, package.handler);
        }
        finish_lines(cutter, package.handler);
        CloseHandle(package.read_end);
    }
    WaitForSingleObject(package.process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(package.process, &code);
    // The exit code is final before anyone can see finished == true.
    package.child->exit_code.store(code);
    package.child->finished.exchange(true);
    wake_frame_loop();
}

}  // namespace

bool run_child(ChildProcess& child, const std::wstring& command_line, const EnvironmentList& environment,
               bool capture_output, bool hidden, LineHandler line_handler) {
    for (const auto& pair : environment)
        SetEnvironmentVariableW(pair.first.c_str(), pair.second.c_str());

    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    BOOL inherit = FALSE;
    if (capture_output) {
        SECURITY_ATTRIBUTES security = {};
        security.nLength = sizeof(security);
        security.bInheritHandle = TRUE;
        if (CreatePipe(&read_end, &write_end, &security, 0)) {
            SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
            startup.dwFlags |= STARTF_USESTDHANDLES;
            startup.hStdOutput = write_end;
            startup.hStdError = write_end;
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            inherit = TRUE;
        } else {
            read_end = write_end = nullptr;  // run without capture
        }
    }
    DWORD creation_flags = 0;
    if (hidden) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        creation_flags |= CREATE_NO_WINDOW;
    }

    std::vector<wchar_t> writable(command_line.begin(), command_line.end());
    writable.push_back(L'\0');
    PROCESS_INFORMATION info = {};
    BOOL started = CreateProcessW(nullptr, writable.data(), nullptr, nullptr, inherit, creation_flags, nullptr,
                                  port_folder().empty() ? nullptr : port_folder().c_str(), &startup, &info);

    // The variables were only for the child: they are removed, not restored.
    for (const auto& pair : environment)
        SetEnvironmentVariableW(pair.first.c_str(), nullptr);
    if (write_end)
        CloseHandle(write_end);
    if (!started) {
        if (read_end)
            CloseHandle(read_end);
        return false;
    }

    CloseHandle(info.hThread);
    // Callers never start on a running record, so the previous waiter is done
    // (or about to be); after the join its process handle is ours to release.
    if (child.waiter.joinable())
        child.waiter.join();
    if (child.handle)
        CloseHandle(static_cast<HANDLE>(child.handle));
    child.handle = info.hProcess;
    child.finished.exchange(false);
    child.waiter = std::thread(wait_for_child, WaiterPackage{&child, read_end, info.hProcess, std::move(line_handler)});
    return true;
}

void terminate_child(ChildProcess& child) {
    if (child_is_running(child))
        TerminateProcess(static_cast<HANDLE>(child.handle), 1);
}
