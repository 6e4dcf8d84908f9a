// Native stand-in for the platform layer, so the portable modules build and
// run their tests on Linux. Wide strings hold one code point per unit here.
#include "base/platform.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

// Encodes each unit as one code point, with no joining of surrogate pairs. U+00E9 takes the
// two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
std::string utf16_to_utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t w : text) {
        uint32_t c = (uint32_t)w;
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Replaces what it cannot start to decode instead of failing, so there is text to show for any
// input; decode_utf8 is the strict counterpart.
std::wstring utf8_to_utf16(const std::string& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        unsigned char b = (unsigned char)text[i];
        int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        // A stray continuation byte, or a sequence cut off by the end of the text, becomes U+FFFD,
        // and decoding resumes at the very next byte.
        if (extra < 0 || i + extra >= text.size()) {
            out += (wchar_t)0xFFFD;
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | ((unsigned char)text[i + k] & 0x3F);
        out += (wchar_t)c;
        i += extra + 1;
    }
    return out;
}

// The launcher joins paths with backslashes (see root_path), which Linux would take as part of a
// name; the file calls below convert through here first.
static std::string native(const std::wstring& path) {
    std::string p = utf16_to_utf8(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

std::string read_whole_file(const std::wstring& path) {
    std::string bytes;
    FILE* file = fopen(native(path).c_str(), "rb");
    if (!file)
        return bytes;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    fclose(file);
    return bytes;
}

bool write_file_replacing(const std::wstring& path, const std::string& bytes) {
    std::string target = native(path);
    // The temporary file sits in the target's folder because rename cannot cross file systems; the
    // process id keeps two running processes from writing the same one.
    std::string temporary = target + ".tmp" + std::to_string(getpid());
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // buffered bytes that could not be written out.
    ok = fclose(file) == 0 && ok;
    if (ok)
        ok = rename(temporary.c_str(), target.c_str()) == 0;
    // The target is untouched at this point, so only the temporary file needs clearing away.
    if (!ok)
        remove(temporary.c_str());
    return ok;
}

// Owned by the caller from open_write_stream until close_write_stream, which frees it.
struct WriteStream {
    FILE* file;
};
WriteStream* open_write_stream(const std::wstring& path) {
    FILE* file = fopen(native(path).c_str(), "wb");
    return file ? new WriteStream{file} : nullptr;
}
// True means only that the C library took the bytes; they may still be in its buffer, so the
// result of close_write_stream matters too.
bool write_stream(WriteStream* f, const char* bytes, size_t count) { return fwrite(bytes, 1, count, f->file) == count; }
// The stream is freed whether or not the close succeeds, so it must not be used or closed again.
bool close_write_stream(WriteStream* f) {
    bool ok = fclose(f->file) == 0;
    delete f;
    return ok;
}
bool file_size(const std::wstring& path, uint64_t* size) {
    // On failure size is still written, with the largest value, so callers must look at the result
    // first.
    std::error_code error;
    *size = std::filesystem::file_size(native(path), error);
    return !error;
}
// All or nothing: a range that passes the end of the file gives false, though bytes has by then
// been resized to count.
bool read_file_at(const std::wstring& path, uint64_t offset, size_t count, std::string* bytes) {
    FILE* file = fopen(native(path).c_str(), "rb");
    if (!file)
        return false;
    bytes->assign(count, '\0');
    bool ok = fseek(file, (long)offset, SEEK_SET) == 0 && fread(&(*bytes)[0], 1, count, file) == count;
    fclose(file);
    return ok;
}
bool map_file_for_good(const std::wstring& path, const void** data, size_t* size) {
    int file = open(native(path).c_str(), O_RDONLY);
    if (file < 0)
        return false;
    struct stat facts;
    void* view = MAP_FAILED;
    // mmap refuses a length of zero, so an empty file ends up as a failure here.
    if (fstat(file, &facts) == 0 && facts.st_size > 0)
        view = mmap(nullptr, (size_t)facts.st_size, PROT_READ, MAP_PRIVATE, file, 0);
    // The mapping stays valid once the descriptor is closed.
    close(file);
    if (view == MAP_FAILED)
        return false;
    *data = view;
    *size = (size_t)facts.st_size;
    return true;
}

bool running_under_wine() { return false; }

// The time is in nanoseconds, while for_each_folder_item gives whole seconds on another clock:
// compare values only with others from the same call.
bool file_size_and_time(const std::wstring& path, uint64_t* size, int64_t* modified) {
    struct stat facts;
    if (stat(native(path).c_str(), &facts) != 0)
        return false;
    *size = (uint64_t)facts.st_size;
    *modified = (int64_t)facts.st_mtim.tv_sec * 1000000000 + facts.st_mtim.tv_nsec;
    return true;
}

// No position is kept, since each read names its own offset.
struct ReadStream {
    int descriptor;
};

// Linux gives each thread a nice value of its own.
void lower_this_threads_priority() { setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 10); }

void restore_this_threads_priority() { setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 0); }

ReadStream* open_read_stream(const std::wstring& path) {
    int descriptor = open(native(path).c_str(), O_RDONLY);
    return descriptor < 0 ? nullptr : new ReadStream{descriptor};
}

// On an error, got still tells how many bytes arrived before it.
bool read_stream_at(ReadStream* stream, uint64_t offset, char* bytes, size_t count, size_t* got) {
    *got = 0;
    // pread may return fewer bytes than asked before the end of the file, so it is repeated until
    // the count is filled.
    while (*got < count) {
        ssize_t piece = pread(stream->descriptor, bytes + *got, count - *got, (off_t)(offset + *got));
        if (piece < 0)
            return false;
        // The end of the file is a success with a short count; read_file_in_blocks stops when a
        // later read gets 0.
        if (piece == 0)
            return true;
        *got += (size_t)piece;
    }
    return true;
}

// Accepts null, so a failed open needs no check before closing.
void close_read_stream(ReadStream* stream) {
    if (!stream)
        return;
    close(stream->descriptor);
    delete stream;
}

// rename replaces an existing target atomically, but fails between different file systems.
bool move_file_replacing(const std::wstring& from, const std::wstring& to) {
    std::error_code error;
    std::filesystem::rename(native(from), native(to), error);
    return !error;
}

// Links are followed, so one whose target is gone counts as missing; an error also reads as false.
bool path_exists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::exists(native(path), error);
}

// Tries the folders in PATH order and returns the first regular file of that name.
std::wstring find_program_on_path(const std::wstring& name) {
    std::string path;
    if (!get_env("PATH", &path))
        return L"";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        std::string folder = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty entries, as in "/bin::/usr/bin", are skipped rather than read as the current
        // folder.
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / native(name);
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error))
                return utf8_to_utf16(candidate.string());
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return L"";
}

bool folder_exists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::is_directory(native(path), error);
}

// The parent must already exist, as only the last level is made.
void create_folder(const std::wstring& path) {
    std::error_code error;
    std::filesystem::create_directory(native(path), error);
}

void delete_file(const std::wstring& path) { remove(native(path).c_str()); }

void delete_folder_tree(const std::wstring& path) {
    std::error_code error;
    std::filesystem::remove_all(native(path), error);
}

bool rename_folder(const std::wstring& from, const std::wstring& to) {
    std::error_code error;
    // POSIX rename would replace an empty folder at the target, so any existing target is refused
    // first.
    if (std::filesystem::exists(native(to), error))
        return false;
    std::filesystem::rename(native(from), native(to), error);
    return !error;
}

// One attempt on the calling thread, with the limit ignored: Linux lets a file be removed while it
// is open.
void delete_file_with_retries(const std::wstring& path, int) { delete_file(path); }

std::vector<FolderEntry> list_folder(const std::wstring& pattern) {
    // Only the "folder\*" form is used by the launcher.
    std::vector<FolderEntry> entries;
    std::string folder = native(pattern);
    size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    std::error_code error;
    // Stepping with increment(error) ends the loop on a failure where ++ would throw; the entries
    // read so far are returned.
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error))
        entries.push_back({utf8_to_utf16(it->path().filename().string()), it->is_directory()});
    return entries;
}

// False means the folder could not be opened; a stop asked for by take still returns true.
bool for_each_folder_item(const std::wstring& folder, const std::function<bool(const ListedEntry&)>& take) {
    std::error_code error;
    auto it = std::filesystem::directory_iterator(native(folder), error);
    if (error)
        return false;
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ListedEntry item;
        item.name = utf8_to_utf16(it->path().filename().string());
        std::error_code ignored;
        // symlink_status looks at the link itself, where status would follow it and hide that it
        // is one.
        auto status = it->symlink_status(ignored);
        item.is_link = std::filesystem::is_symlink(status);
        // For a link this tells whether its target is a folder, so a linked folder has both flags
        // set and callers must test is_link before descending.
        item.is_folder = std::filesystem::is_directory(item.is_link ? it->status(ignored) : status);
        // Folders and links keep the size 0.
        if (!item.is_folder && !item.is_link)
            item.size = it->file_size(ignored);
        auto written = it->last_write_time(ignored);
        item.modified = (int64_t)std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count();
        if (!take(item))
            break;
    }
    return true;
}

// Device and inode number, such as "2049:131". stat follows links, so a link and its target share
// one identity.
bool file_identity(const std::wstring& path, std::string* identity) {
    struct stat info;
    if (stat(native(path).c_str(), &info) != 0)
        return false;
    *identity = std::to_string((unsigned long long)info.st_dev) + ":" + std::to_string((unsigned long long)info.st_ino);
    return true;
}

// The folders are derived from HOME by their usual names, without checking that they exist.
// Without HOME they stay empty, and the Wine fields and never_searched keep their defaults either
// way.
UserPlaces user_places() {
    UserPlaces places;
    std::string home;
    if (get_env("HOME", &home)) {
        places.profile = utf8_to_utf16(home);
        places.downloads = places.profile + L"/Downloads";
        places.desktop = places.profile + L"/Desktop";
        places.documents = places.profile + L"/Documents";
    }
    return places;
}

// /proc/self/exe is a link to the running program; if it cannot be read, the result is empty.
std::wstring module_path() {
    std::error_code error;
    return utf8_to_utf16(std::filesystem::read_symlink("/proc/self/exe", error).string());
}

void set_current_folder(const std::wstring& path) {
    std::error_code error;
    std::filesystem::current_path(native(path), error);
}

// A variable set to nothing returns true with an empty value, so callers that treat it as unset,
// such as setting in base/addresses.cpp, test for that themselves.
bool get_env(const char* name, std::string* value) {
    const char* found = getenv(name);
    if (!found)
        return false;
    *value = found;
    return true;
}

bool get_env_wide(const wchar_t* name, std::wstring* value) {
    std::string text;
    if (!get_env(utf16_to_utf8(name).c_str(), &text))
        return false;
    *value = utf8_to_utf16(text);
    return true;
}

void write_standard_error(const std::string& text) { fputs(text.c_str(), stderr); }

std::wstring windows_folder() {
    std::string folder;
    return get_env("ZB_WINDOWS_FOLDER", &folder) ? utf8_to_utf16(folder) : std::wstring(L"/nonexistent");
}

// No bit set means no drive letters, so a walk over the mask visits nothing.
uint32_t logical_drives() { return 0; }

unsigned drive_type(const std::wstring&) { return 0; }

// Lists the whole folder and keeps the first entry in directory order, which is not sorted.
bool first_folder_entry(const std::wstring& pattern, FolderEntry* entry) {
    std::vector<FolderEntry> entries = list_folder(pattern);
    if (entries.empty())
        return false;
    *entry = entries[0];
    return true;
}

void wake_frame_loop() {}

// Both waits return at once whatever the timeout, so a loop that relied on them for its rest would
// spin here.
void wait_for_frame_reason(int) {}

void wait_for_input(int) {}
