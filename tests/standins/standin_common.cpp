/*
 * Converts text between UTF-8 and UTF-16, reads settings from the environment, writes files and
 * finds folders. Numbers are read through env_text, which in turn converts with to_utf8. Both file
 * writers go through put and differ only in the disposition they pass; a file that cannot be
 * opened is skipped silently.
 */
#include "standin_common.h"

#include <windows.h>

#include <cstdlib>

std::string to_utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    // The first call only measures. With explicit lengths no terminator is counted, so the string
    // gets exactly the converted bytes.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring to_wide(const std::string& text) {
    if (text.empty())
        return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring out(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], size);
    return out;
}

std::string env_text(const wchar_t* name, const std::string& fallback) {
    wchar_t buffer[4096];
    DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
    // 0 means unset or empty; a value too long for the buffer returns the size it needs. Both give
    // the fallback.
    if (length == 0 || length >= 4096)
        return fallback;
    return to_utf8(std::wstring(buffer, length));
}

int env_number(const wchar_t* name, int fallback) {
    std::string text = env_text(name);
    // Text that is not a number gives 0, not the fallback.
    return text.empty() ? fallback : atoi(text.c_str());
}

static void put(const std::wstring& path, const std::string& text, DWORD disposition) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // OPEN_ALWAYS keeps the old content but starts at its beginning, so without this step
    // appending would overwrite it. CREATE_ALWAYS has already emptied the file.
    if (disposition == OPEN_ALWAYS)
        SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written;
    WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(file);
}

void append_file(const std::wstring& path, const std::string& text) { put(path, text, OPEN_ALWAYS); }
void write_file(const std::wstring& path, const std::string& text) { put(path, text, CREATE_ALWAYS); }

std::wstring current_folder() {
    wchar_t buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
    return std::wstring(buffer, length);
}

std::wstring own_folder() {
    wchar_t buffer[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::wstring path(buffer, length);
    // Cuts the program's name and the separator before it, so callers add their own backslash.
    return path.substr(0, path.find_last_of(L"\\/"));
}
