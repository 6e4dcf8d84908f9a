/*
 * Works out start-up choices from paths, names and short texts. The rules take their input as
 * arguments, with the file check passed in as a function, so they can be tried without a real port
 * folder; the one-argument bench_leaves_out is the exception and reads the environment.
 */
#include "state/startup_rules.h"

#include <cctype>
#include <cstdlib>

#include "base/platform.h"
#include "base/text.h"

static size_t last_separator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

std::wstring find_root_dir(const std::wstring& exe_path, const std::function<bool(const std::wstring&)>& exists) {
    size_t cut = last_separator(exe_path);
    std::wstring exe_folder = cut == std::wstring::npos ? exe_path : exe_path.substr(0, cut);
    std::wstring candidate = exe_folder;
    if (exists(candidate + L"\\setup\\setup.ps1"))
        return exe_folder;
    // Cuts one folder per turn: from C:\port\bin it tries C:\port, then C:, and gives up once no
    // separator is left.
    for (;;) {
        cut = last_separator(candidate);
        if (cut == std::wstring::npos)
            return exe_folder;
        candidate = candidate.substr(0, cut);
        if (exists(candidate + L"\\setup\\setup.ps1"))
            return candidate;
    }
}

// Without a line break the search gives npos, and substr then returns the whole text.
std::string version_from_text(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

LauncherMode mode_from_name(const std::string& name) {
    std::string lower = lower_ascii(name);
    if (lower.find("switch") != std::string::npos)
        return SwitchInstaller;
    if (lower.find("android") != std::string::npos)
        return AndroidInstaller;
    return Launcher;
}

Page page_from_text(const std::string& text) {
    // strtol rather than atoi: same digits rule, but a huge number clamps instead of overflowing.
    long value = std::strtol(text.c_str(), nullptr, 10);
    // -3 gives page 0 and 99 the last page; text that does not start with a number reads as 0.
    return (Page)(value < 0 ? 0 : value > (long)Page::update ? (long)Page::update : value);
}

std::wstring old_exe_path(const std::wstring& exe_path) { return exe_path + L".old"; }

// Compares whole items, spaces and case included: "banner,cjk_font" holds "banner" but not "cjk".
bool bench_leaves_out(const std::string& list, const std::string& part) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        if (list.compare(start, comma - start, part) == 0)
            return true;
        start = comma + 1;
    }
    return false;
}

bool bench_leaves_out(const std::string& part) {
    std::string list;
    return get_env("ZB_BENCH_LEAVE_OUT", &list) && bench_leaves_out(list, part);
}
