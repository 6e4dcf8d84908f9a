// The thin layer between the launcher and the operating system. Each call
// takes and returns plain values; the build picks platform_win32.cpp or the
// native stand-in platform_posix.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

std::string utf16_to_utf8(const std::wstring& text);
std::wstring utf8_to_utf16(const std::string& text);

// The file's bytes; a file that cannot be opened reads as empty.
std::string read_whole_file(const std::wstring& path);
// Writes the bytes to a temporary file beside the target and moves it over the
// target in one step. On failure the old file is untouched and false returns.
bool write_file_replacing(const std::wstring& path, const std::string& bytes);
// A file written in pieces (the update package): created or truncated, not
// shared while open. close_write_stream is false when a write did not land.
struct WriteStream;
WriteStream* open_write_stream(const std::wstring& path);
bool write_stream(WriteStream* stream, const char* bytes, size_t count);
bool close_write_stream(WriteStream* stream);
bool file_size(const std::wstring& path, uint64_t* size);
bool read_file_at(const std::wstring& path, uint64_t offset, size_t count, std::string* bytes);
// The whole file mapped read-only for the rest of the process (never
// unmapped): only the pages read count against memory. False when it
// cannot be opened or is empty.
bool map_file_for_good(const std::wstring& path, const void** data, size_t* size);
// The frame loop's rest: a worker that has something new for the window (a
// log line, a child's end, a background result) wakes it; the loop waits
// for that, a window message or input, at most `timeout_ms`. Native builds
// have no loop: both do nothing.
void wake_frame_loop();
void wait_for_frame_reason(int timeout_ms);
// The same wait for a window message or input only (a wake-up waits on).
void wait_for_input(int timeout_ms);
// Whether this runs under Wine (or Proton).
bool running_under_wine();
// Size and last-write time (the finest the system keeps, any fixed epoch:
// only compared, so a file rewritten within the same second still differs).
bool file_size_and_time(const std::wstring& path, uint64_t* size, int64_t* modified);
// A file read in pieces at any offset (a disc image being checked), shared
// with writers. read_stream_at gives fewer bytes where the file ends and
// false on a read error. A stream is read by one thread at a time.
struct ReadStream;
ReadStream* open_read_stream(const std::wstring& path);
bool read_stream_at(ReadStream* stream, uint64_t offset, char* bytes, size_t count, size_t* got);
void close_read_stream(ReadStream* stream);
// The file from its start in blocks of `block` bytes, each handed to `take`
// in turn; `total` gets the bytes read. False when it cannot be read whole.
bool read_file_in_blocks(const std::wstring& path, size_t block,
                         const std::function<void(const char* bytes, size_t count)>& take, uint64_t* total = nullptr);
// The calling thread gives way to the others (the frames' above all): for
// long work in the background, such as hashing a disc image.
void lower_this_threads_priority();
// Back to the usual priority, where the system lets a thread raise its own
// (Windows; natively an unprivileged thread keeps the lower one).
void restore_this_threads_priority();
// Renames over an existing target in one step.
bool move_file_replacing(const std::wstring& from, const std::wstring& to);
bool path_exists(const std::wstring& path);       // a file or a folder
// The full path of a program found on PATH (as Windows looks a bare name
// up), or empty.
std::wstring find_program_on_path(const std::wstring& name);
bool folder_exists(const std::wstring& path);
void create_folder(const std::wstring& path);     // one level; failures ignored
void delete_file(const std::wstring& path);       // failures ignored
// A folder and everything in it (links are removed, never followed); failures ignored.
void delete_folder_tree(const std::wstring& path);
// Renames a folder to a name that does not exist yet, in one step.
bool rename_folder(const std::wstring& from, const std::wstring& to);
// Deletes on a background thread, trying again every quarter second for up
// to `limit_ms` while the file is in use; returns at once.
void delete_file_with_retries(const std::wstring& path, int limit_ms);
// Names (not paths) of the entries a pattern such as L"C:\\x\\mods\\*" lists,
// in the order the system returns them.
struct FolderEntry {
    std::wstring name;
    bool is_folder;
};
std::vector<FolderEntry> list_folder(const std::wstring& pattern);
// What a folder holds, with what the finder needs of each entry; "." and
// ".." left out. False when the folder cannot be listed. A link or junction
// (a reparse point; a symbolic link natively) is marked and not looked into.
struct ListedEntry {
    std::wstring name;
    bool is_folder = false;
    bool is_link = false;
    uint64_t size = 0;
    int64_t modified = 0;  // seconds, any fixed epoch: only compared
};
bool list_folder_items(const std::wstring& folder, std::vector<ListedEntry>* items);
// The same, each entry handed to `take` as it is read (a folder of 100,000
// is never held whole); `take` returns false to stop.
bool for_each_folder_item(const std::wstring& folder, const std::function<bool(const ListedEntry&)>& take);
// What makes a file or folder itself whatever the path to it (its volume and
// file number): two paths with one identity lead to the same thing. False
// when it cannot be opened.
bool file_identity(const std::wstring& path, std::string* identity);

// The user's places the finder starts from: the known folders (empty when
// unknown), whether this runs under Wine (or Proton), and the folders never
// searched (Windows, Program Files).
struct UserPlaces {
    std::wstring profile, downloads, desktop, documents;
    bool under_wine = false;
    std::wstring unix_home;  // under Wine: $HOME (or /home/$USER), as a Unix path
    std::wstring linux_home; // under Wine: the same home as a Windows path (WINEHOMEDIR, else $HOME's drive path)
    std::vector<std::wstring> never_searched;
};
UserPlaces user_places();

std::wstring module_path();                       // full path of the executable (260 units at most)
void set_current_folder(const std::wstring& path);
// Narrow environment lookup: false when the variable is absent. The narrow
// environment is in the ANSI code page: values that may hold paths are read
// wide (any length) instead.
bool get_env(const char* name, std::string* value);
bool get_env_wide(const wchar_t* name, std::wstring* value);
// A wide value converted to UTF-8 once, for paths kept as text.
bool get_env_utf8(const wchar_t* name, std::string* value);

// Text for whoever started the program (the test knobs' complaints); a GUI
// program on Windows has a standard error only when its starter gave it one.
void write_standard_error(const std::string& text);

// The Windows folder (GetWindowsDirectoryW), for the system fonts.
std::wstring windows_folder();

// Bit mask of present drives (bit 0 = A:) and the type of a drive root such
// as L"E:\\" (2 removable, 3 fixed, others as Windows numbers them).
uint32_t logical_drives();
unsigned drive_type(const std::wstring& root);
// Only the first entry of a listing (the listing is closed at once).
bool first_folder_entry(const std::wstring& pattern, FolderEntry* entry);
