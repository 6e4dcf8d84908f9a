// Windows implementation of the platform layer.
#include "base/platform.h"

#include "base/background_work.h"
#include "base/paths.h"

#include <windows.h>

#include <atomic>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The first call only measures, the second fills. The length is passed explicitly, so embedded
// zeros survive and no terminator is counted: "é" is one UTF-16 unit and comes out as 2 bytes.
// Empty text returns early because the API treats a length of 0 as an error.
std::string utf16_to_utf8(const std::wstring& text) {
    if (text.empty())
        return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring utf8_to_utf16(const std::string& text) {
    if (text.empty())
        return std::wstring();
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring out(size > 0 ? size : 0, L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], size);
    return out;
}

namespace {
// Long absolute paths get the extended-length prefix: a disc image picked
// deep in a folder tree is read without the system's long-path switch.
std::wstring long_path(const std::wstring& path) { return extended_length_path(path); }
}  // namespace

// A file that cannot be opened and an empty one both give an empty string. fread returns 0 at the
// end and on an error alike, so a read that fails midway returns the bytes gathered so far.
std::string read_whole_file(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(long_path(path).c_str(), L"rb");
    if (!file)
        return bytes;
    char chunk[4096];
    for (;;) {
        size_t got = fread(chunk, 1, sizeof(chunk), file);
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    fclose(file);
    return bytes;
}

// The new bytes go to a temporary file beside the target and take its name only once they are
// flushed, so a failure on the way leaves the old contents in place. For save.dat in process 1234
// the temporary is save.dat.tmp1234.
bool write_file_replacing(const std::wstring& path, const std::string& bytes) {
    // A read-only target stays as it is (Wine's rename would replace it anyway).
    DWORD attributes = GetFileAttributesW(long_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    // Same folder as the target, so the final move is a rename on one volume.
    std::wstring temporary = long_path(path + L".tmp" + std::to_wstring(GetCurrentProcessId()));
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // Empty bytes skip the write and leave an empty file. WriteFile takes a 32-bit count, so 4 GiB
    // or more fails the comparison with written.
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr) && written == bytes.size());
    // Flushed before the rename, so that the target's name does not come to stand for data still
    // only in memory.
    ok = FlushFileBuffers(file) && ok;
    // Closed before the move: the handle shares nothing, so a rename with it open would fail.
    CloseHandle(file);
    if (ok)
        ok = MoveFileExW(temporary.c_str(), long_path(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileW(temporary.c_str());
    return ok;
}

struct WriteStream {
    HANDLE handle;
};

// A new file where it can be: Wine makes CREATE_ALWAYS an open and a
// truncate to 0, which on ext4 makes the last close flush every page written
// (60 ms for a 200 MB package). A file that cannot be deleted (held open)
// is left to CREATE_ALWAYS, as before.
WriteStream* open_write_stream(const std::wstring& path) {
    std::wstring name = long_path(path);
    DeleteFileW(name.c_str());
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a file that is still there is tried again; other errors, such as a missing folder, end
    // in null at once. A read-only file ends in null too, as CREATE_ALWAYS cannot open it for
    // writing.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
        handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : new WriteStream{handle};
}

bool write_stream(WriteStream* file, const char* bytes, size_t count) {
    DWORD written = 0;
    return WriteFile(file->handle, bytes, (DWORD)count, &written, nullptr) && written == count;
}

bool close_write_stream(WriteStream* file) {
    bool ok = CloseHandle(file->handle) != 0;
    delete file;
    return ok;
}

bool file_size(const std::wstring& path, uint64_t* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(long_path(path).c_str(), GetFileExInfoStandard, &data))
        return false;
    *size = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    return true;
}

bool read_file_at(const std::wstring& path, uint64_t offset, size_t count, std::string* bytes) {
    // Shared for writing too: a disc image another program has open is still read.
    HANDLE file = CreateFileW(long_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)offset;
    // Sized before the read, so after a failure bytes holds zeros or a partial read; it counts
    // only when the result is true.
    bytes->assign(count, '\0');
    DWORD got = 0;
    // A read that meets the end of the file succeeds with fewer bytes, so got has to match count;
    // a count of 0 needs no read.
    bool ok = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
              (count == 0 || ReadFile(file, &(*bytes)[0], (DWORD)count, &got, nullptr)) && got == count;
    CloseHandle(file);
    return ok;
}

// Nothing here unmaps the view, so the pointer handed out stays valid until the process ends. data
// and size are written only on success.
bool map_file_for_good(const std::wstring& path, const void** data, size_t* size) {
    HANDLE file = CreateFileW(long_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER length = {};
    HANDLE mapping = nullptr;
    // An empty file cannot be mapped, so length 0 fails here. The SIZE_MAX bound matters in a
    // 32-bit build, where 4 GiB would not fit size_t.
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0 && (uint64_t)length.QuadPart < SIZE_MAX)
        mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);  // the mapping keeps the file open
    if (!mapping)
        return false;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);  // and the view keeps the mapping
    if (!view)
        return false;
    *data = view;
    *size = (size_t)length.QuadPart;
    return true;
}

bool running_under_wine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// modified is the raw FILETIME count, 100 ns ticks since 1601, not the whole seconds that
// for_each_folder_item gives; the two cannot be compared directly.
bool file_size_and_time(const std::wstring& path, uint64_t* size, int64_t* modified) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(long_path(path).c_str(), GetFileExInfoStandard, &data))
        return false;
    *size = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    uint64_t ticks = ((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    *modified = (int64_t)ticks;
    return true;
}

void lower_this_threads_priority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }

void restore_this_threads_priority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL); }

// Reads go from the file pointer, moved only when a read does not start where
// the last one ended: under Wine a read at an offset given with it (OVERLAPPED)
// costs a server round trip, about 50 us a read, as much as reading 256 KiB.
struct ReadStream {
    HANDLE handle;
    uint64_t position = UINT64_MAX;  // unknown
};

// Deletion is not shared, so the file cannot be deleted or renamed while the stream is open. The
// position starts unknown, which makes the first read seek.
ReadStream* open_read_stream(const std::wstring& path) {
    HANDLE handle = CreateFileW(long_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : new ReadStream{handle};
}

// True with *got below count means the end of the file was reached; false means a failed seek or
// read, with *got still telling how many bytes arrived before it. One stream serves one thread at
// a time, as position and the file pointer move without a lock.
bool read_stream_at(ReadStream* stream, uint64_t offset, char* bytes, size_t count, size_t* got) {
    *got = 0;
    if (stream->position != offset) {
        LARGE_INTEGER to;
        to.QuadPart = (LONGLONG)offset;
        // Marked unknown before the seek, so that a failed one cannot leave a stale offset for the
        // next call to rely on.
        stream->position = UINT64_MAX;
        if (!SetFilePointerEx(stream->handle, to, nullptr, FILE_BEGIN))
            return false;
        stream->position = offset;
    }
    while (*got < count) {
        DWORD piece = 0;
        // ReadFile takes a 32-bit count, so a turn asks for at most 1 GiB: 2.5 GiB goes as 1, 1
        // and 0.5 GiB.
        DWORD want = (DWORD)std::min<size_t>(count - *got, 1u << 30);
        if (!ReadFile(stream->handle, bytes + *got, want, &piece, nullptr)) {
            stream->position = UINT64_MAX;
            return GetLastError() == ERROR_HANDLE_EOF;
        }
        stream->position += piece;
        if (piece == 0)
            return true;  // the end of the file
        *got += piece;
    }
    return true;
}

void close_read_stream(ReadStream* stream) {
    if (!stream)
        return;
    CloseHandle(stream->handle);
    delete stream;
}

bool move_file_replacing(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(long_path(from).c_str(), long_path(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool path_exists(const std::wstring& path) { return GetFileAttributesW(long_path(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring find_program_on_path(const std::wstring& name) {
    // With no buffer the call returns the room needed, terminator included; with a big enough one,
    // the length without it. A 30-character path gives size 31, a buffer of 32 and length 30.
    DWORD size = SearchPathW(nullptr, name.c_str(), nullptr, 0, nullptr, nullptr);
    if (size == 0)
        return L"";
    std::vector<wchar_t> buffer(size + 1);
    DWORD length = SearchPathW(nullptr, name.c_str(), nullptr, (DWORD)buffer.size(), buffer.data(), nullptr);
    return length == 0 || length >= buffer.size() ? std::wstring() : std::wstring(buffer.data(), length);
}

bool folder_exists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(long_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// CreateDirectoryW stops 12 characters short of the other calls.
void create_folder(const std::wstring& path) { CreateDirectoryW(extended_length_path(path, 248).c_str(), nullptr); }

void delete_file(const std::wstring& path) { DeleteFileW(long_path(path).c_str()); }

// Depth first, because RemoveDirectoryW takes only an empty folder. Failures are not reported: a
// file held open stays, and with it each folder above it up to path.
void delete_folder_tree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(long_path(path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Both must be skipped, or the recursion would go into the folder itself and its
            // parent. The continue still runs FindNextFileW in the loop's condition.
            if (name == L"." || name == L"..")
                continue;
            std::wstring inner = path + L"\\" + name;
            bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if (folder && !link)
                delete_folder_tree(inner);
            else if (folder)
                RemoveDirectoryW(long_path(inner).c_str());  // the link itself, not what it points to
            else {
                // DeleteFileW refuses a read-only file, so its attributes are reset first.
                SetFileAttributesW(long_path(inner).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(long_path(inner).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(long_path(path).c_str());
}

// No replace flag, unlike move_file_replacing: an existing target makes it fail, and so does a
// target on another volume.
bool rename_folder(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(long_path(from).c_str(), long_path(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

// The job has its own copies of path and limit_ms because it may outlive the caller's. With
// limit_ms 1000 it tries at about 0, 250, 500, 750 and 1000 ms, five times; with 0, once. A file
// already gone ends it.
void delete_file_with_retries(const std::wstring& path, int limit_ms) {
    run_in_background([path, limit_ms] {
        for (int waited = 0; waited <= limit_ms; waited += 250) {
            if (DeleteFileW(long_path(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)
                return;
            Sleep(250);
        }
    });
}

// The pattern carries its own wildcard. The entries "." and ".." are kept when it matches them,
// unlike in for_each_folder_item, and a failed search gives an empty list just as no match does.
std::vector<FolderEntry> list_folder(const std::wstring& pattern) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(long_path(pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        entries.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return entries;
}

// False only when the search cannot start; a take that stops it early still gives true.
bool for_each_folder_item(const std::wstring& folder, const std::function<bool(const ListedEntry&)>& take) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(long_path(folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        ListedEntry item;
        item.name = name;
        item.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        item.is_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        item.size = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
        // Whole seconds since 1601: 10,000,000 ticks of 100 ns make one, so 25,000,000 ticks give
        // 2.
        item.modified = (int64_t)((((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) |
                                   data.ftLastWriteTime.dwLowDateTime) / 10000000u);
        if (!take(item))
            break;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

// Paths that lead to the same file, by a hard link or a symbolic link, give the same text. Volume
// 1a2b3c4d with index halves 5 and 10 (hex) gives 1a2b3c4d:0000000500000010.
bool file_identity(const std::wstring& path, std::string* identity) {
    // Access 0 asks for the file's facts, not its data, and FILE_FLAG_BACKUP_SEMANTICS is what
    // lets CreateFileW open a folder.
    HANDLE file = CreateFileW(long_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known)
        return false;
    char text[40];
    snprintf(text, sizeof text, "%08lx:%08lx%08lx", info.dwVolumeSerialNumber, info.nFileIndexHigh,
             info.nFileIndexLow);
    *identity = text;
    return true;
}

// SHGetKnownFolderPath allocates the string and the caller frees it, after a failure too;
// CoTaskMemFree accepts null. A failure gives an empty string.
static std::wstring known_folder(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path)
        result = path;
    CoTaskMemFree(path);
    return result;
}

// Wine names the Linux home in WINEHOMEDIR; without it (some Proton
// versions), Wine's own call turns $HOME into the drive path that reaches it.
std::wstring linux_home_folder(const std::wstring& unix_home) {
    std::wstring nt_home;
    if (get_env_wide(L"WINEHOMEDIR", &nt_home)) {
        std::wstring home = drive_path_of_nt_path(nt_home);
        if (!home.empty())
            return home;
    }
    using DosName = wchar_t*(__cdecl*)(const char*);
    auto dos_name = reinterpret_cast<DosName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!dos_name || unix_home.empty())
        return L"";
    wchar_t* found = dos_name(utf16_to_utf8(unix_home).c_str());
    if (!found)
        return L"";
    std::wstring home = found;
    // The string comes from the process heap, so it is freed there once copied, not with free or
    // delete.
    HeapFree(GetProcessHeap(), 0, found);
    return home;
}

UserPlaces user_places() {
    UserPlaces places;
    places.profile = known_folder(FOLDERID_Profile);
    places.downloads = known_folder(FOLDERID_Downloads);
    places.desktop = known_folder(FOLDERID_Desktop);
    places.documents = known_folder(FOLDERID_Documents);
    // Wine's ntdll exports its version; Windows' does not.
    places.under_wine = running_under_wine();
    if (places.under_wine) {
        std::wstring home, user;
        // Only an absolute HOME is taken; otherwise USER builds the usual path, so USER=player
        // gives /home/player. This has to be settled before linux_home_folder gets unix_home.
        if (get_env_wide(L"HOME", &home) && !home.empty() && home[0] == L'/')
            places.unix_home = home;
        else if (get_env_wide(L"USER", &user) && !user.empty())
            places.unix_home = L"/home/" + user;
        places.linux_home = linux_home_folder(places.unix_home);
    }
    places.never_searched.push_back(windows_folder());
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
        std::wstring folder;
        if (get_env_wide(name, &folder) && !folder.empty())
            places.never_searched.push_back(folder);
    }
    return places;
}

std::wstring module_path() {
    wchar_t buffer[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::wstring(buffer, length < MAX_PATH ? length : MAX_PATH);
}

void set_current_folder(const std::wstring& path) { SetCurrentDirectoryW(path.c_str()); }

bool get_env(const char* name, std::string* value) {
    const char* found = getenv(name);
    if (!found)
        return false;
    *value = found;
    return true;
}

bool get_env_wide(const wchar_t* name, std::wstring* value) {
    // Measure first: a path may be longer than 260 characters.
    SetLastError(0);
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        // Zero can mean unset or empty; the last error tells which, and it was cleared above so
        // that an older code cannot be mistaken for this call's.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return false;
        value->clear();  // set, but empty
        return true;
    }
    std::vector<wchar_t> buffer(size);
    DWORD length = GetEnvironmentVariableW(name, buffer.data(), size);
    // size counts the terminator, length does not: a 5-character value gives 6, then 5. A length
    // of size or more means that the variable grew between the calls, and value stays untouched.
    if (length >= size)
        return false;
    *value = std::wstring(buffer.data(), length);
    return true;
}

void write_standard_error(const std::string& text) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(error, text.data(), (DWORD)text.size(), &written, nullptr);
}

std::wstring windows_folder() {
    wchar_t buffer[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    // A length of MAX_PATH or more is the room needed, not what was copied, so the result is then
    // empty.
    return std::wstring(buffer, length < MAX_PATH ? length : 0);
}

uint32_t logical_drives() { return GetLogicalDrives(); }

unsigned drive_type(const std::wstring& root) { return GetDriveTypeW(root.c_str()); }

bool first_folder_entry(const std::wstring& pattern, FolderEntry* entry) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(long_path(pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    *entry = {data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
    return true;
}

namespace {
// Created on the first call, whichever thread makes it, and kept for the life of the process.
// Auto-reset means that the wait it ends also clears it.
HANDLE frame_wake_event() {
    static HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset
    return event;
}

// One SetEvent per wait at most: under Wine each is a round trip to the
// wineserver, and one a log line (200,000 lines a second from a fast child)
// made the output's reading fifty times slower.
std::atomic<bool> wake_signalled{false};
}  // namespace

// exchange hands back the old value: of three calls between two waits the first finds false and
// signals, the other two find true and do nothing.
void wake_frame_loop() {
    if (!wake_signalled.exchange(true))
        SetEvent(frame_wake_event());
}

// The caller has to take queued input out of the queue afterwards, or the next call returns at
// once. A timeout of -1 becomes INFINITE in the cast to DWORD.
void wait_for_frame_reason(int timeout_ms) {
    HANDLE event = frame_wake_event();
    // Input already queued counts too (MWMO_INPUTAVAILABLE), not only new input.
    MsgWaitForMultipleObjectsEx(1, &event, (DWORD)timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // A wake-up from here on signals again (one that came meanwhile left the
    // event set: the next wait returns at once).
    wake_signalled.store(false);
}

// Does not look at the wake event, so a wake_frame_loop meanwhile neither ends this wait nor gets
// lost: the event stays set for the next wait_for_frame_reason.
void wait_for_input(int timeout_ms) {
    MsgWaitForMultipleObjectsEx(0, nullptr, (DWORD)timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}
