// The stand-in's apply mode: the steps of the launcher's apply.ps1 on a real
// zip (stored or deflated entries), with PowerShell's outcome:
// printed lines, the thrown message as the last line, exit code 0 or 1.
// Knobs: ZB_STANDIN_COPY_FAIL=1 makes the copy fail as robocopy's code 8 does;
// ZB_STANDIN_SKIP_ENTRY=<name in the zip> leaves that entry out of the
// unpack, as an Expand-Archive that passed over a file it could not write
// would (the count of unpacked files must then fail the update).
#include "apply_standin.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include <zlib.h>

#include "standin_common.h"

namespace {

// A file that cannot be opened gives the same empty string as an empty file; expand_archive then
// rejects both, since they are shorter than 22 bytes.
std::string read_all(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

// Little-endian reads without a range check, so the caller must know the bytes exist. The uint8_t
// casts keep a byte of 0x80 or more from being sign-extended. Bytes 50 4B 01 02 read through le32
// give 0x02014b50.
uint32_t le16(const std::string& b, size_t at) { return (uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8; }
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// A raw deflate stream of `size` bytes unpacked; empty when it is not one.
std::string inflated(const std::string& packed, size_t size) {
    std::string out(size, '\0');
    z_stream stream = {};
    // Negative window bits tell zlib to expect a bare deflate stream, as zip entries hold, with no
    // zlib header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::string();
    stream.next_in = (Bytef*)packed.data();
    stream.avail_in = (uInt)packed.size();
    stream.next_out = (Bytef*)&out[0];
    stream.avail_out = (uInt)out.size();
    // One call has to finish the job: all input is present and the output buffer has exactly the
    // expected size.
    int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return result == Z_STREAM_END && stream.total_out == size ? out : std::string();
}

// Creates each folder that ends at a separator, from the top down. The search starts at index 3 to
// pass over "C:\", so "C:\a\b\f.txt" makes C:\a and C:\a\b but nothing for f.txt. Folders that
// already exist just make the call fail, which is ignored.
void make_folders_for(const std::wstring& path) {
    for (size_t at = path.find_first_of(L"\\/", 3); at != std::wstring::npos; at = path.find_first_of(L"\\/", at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

// Expand-Archive: false with its complaint when the archive cannot be unpacked.
bool expand_archive(const std::wstring& zip, const std::wstring& destination, std::string* error) {
    std::string b = read_all(zip);
    // The end record is at least 22 bytes long and follows all entries, so the search runs from
    // the back; the same four bytes could also occur in packed data.
    size_t eocd = b.size() >= 22 ? b.rfind(std::string("PK\x05\x06", 4)) : std::string::npos;
    if (eocd == std::string::npos || eocd + 22 > b.size()) {
        *error = "Expand-Archive : The archive file is not a valid zip archive.";
        return false;
    }
    size_t at = le32(b, eocd + 16);
    CreateDirectoryW(destination.c_str(), nullptr);
    for (uint32_t n = le16(b, eocd + 10); n > 0; --n) {
        // The fixed part of a directory header is 46 bytes; its presence and signature are checked
        // before any field is read.
        if (at + 46 > b.size() || le32(b, at) != 0x02014b50) {
            *error = "Expand-Archive : The archive file is damaged.";
            return false;
        }
        uint32_t method = le16(b, at + 10);
        uint32_t packed = le32(b, at + 20), size = le32(b, at + 24);
        size_t name_length = le16(b, at + 28);
        size_t local = le32(b, at + 42);
        std::string name = b.substr(at + 46, name_length);
        // Step to the next header before any continue below, or a skipped entry would be read
        // again. A 15-byte name without extra field or comment moves on by 61.
        at += 46 + name_length + le16(b, at + 30) + le16(b, at + 32);
        if (name.find("..") != std::string::npos || name.find(':') != std::string::npos || name[0] == '/') {
            *error = "Expand-Archive : The path '" + name + "' is outside the destination folder.";
            return false;
        }
        // The omission is not reported here and the function still returns true; the file count in
        // run_apply_script is what notices it.
        if (name == env_text(L"ZB_STANDIN_SKIP_ENTRY"))
            continue;
        std::wstring target = destination + L"\\" + to_wide(name);
        std::replace(target.begin(), target.end(), L'/', L'\\');
        make_folders_for(target);
        // A folder entry ends in a slash, so make_folders_for has already created the whole path
        // and there is no data to write.
        if (name.back() == '/')
            continue;
        if (method != 0 && method != 8) {
            *error = "Expand-Archive (stand-in) : only stored and deflated entries are supported.";
            return false;
        }
        // The data follows the local header, whose name and extra lengths are read anew because
        // its extra field can differ from the one in the directory.
        size_t data = local + 30 + le16(b, local + 26) + le16(b, local + 28);
        std::string bytes = method == 0 ? b.substr(data, size) : inflated(b.substr(data, packed), size);
        // Catches a failed inflate, which returns an empty string, and a stored entry cut off by
        // the end of the archive.
        if (bytes.size() != size) {
            *error = "Expand-Archive : The archive entry was compressed using an unsupported compression method.";
            return false;
        }
        write_file(target, bytes);
    }
    return true;
}

// Direct subfolders only; loose files are ignored, and a missing folder gives an empty list.
std::vector<std::wstring> folders_in(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Get-ChildItem -Recurse -File: every file below the folder.
int files_below(const std::wstring& folder) {
    int count = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            count += files_below(folder + L"\\" + name);
        else
            count += 1;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

// Merges into an existing tree: files of the same name are overwritten, and files found only in
// the target stay.
void copy_tree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            copy_tree(from + L"\\" + name, to + L"\\" + name);
        else
            CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        // The search handle must be closed first, as it keeps the folder in use; RemoveDirectoryW
        // also needs the folder empty, hence the contents go before it.
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// The checks all come before the launcher is renamed, so a bad archive, wrong layout or wrong
// count returns 1 with the installed files untouched.
int run_apply_script(const std::wstring& zip, const std::wstring& root, const std::wstring& exe, int files,
                     const std::function<void(const std::string&)>& say) {
    std::wstring tmp = root + L"\\build\\update\\unpacked";
    // Leftovers of an earlier failed run would otherwise be counted with the new files.
    if (exists(tmp))
        remove_tree(tmp);
    say("Unpacking the update...");
    std::string error;
    if (!expand_archive(zip, tmp, &error)) {
        say(error);
        return 1;
    }
    std::vector<std::wstring> tops;
    for (const std::wstring& name : folders_in(tmp))
        if (name != L"__MACOSX")  // as the script's Where-Object
            tops.push_back(name);
    // Exactly one top folder is accepted; with none or two, top stays empty and the zip is
    // refused.
    std::wstring top = tops.size() == 1 ? tmp + L"\\" + tops[0] : L"";
    if (top.empty() || !exists(top + L"\\setup\\setup.ps1")) {
        say("The download is not a release zip.");
        return 1;
    }
    // Counted below the top folder, so files in __MACOSX or beside it must not be included in the
    // expected number.
    int count = files_below(top);
    if (count != files) {
        say("The update was not unpacked whole (" + std::to_string(count) + " of " + std::to_string(files) +
            " files).");
        return 1;
    }
    std::wstring old = exe + L".old";
    // MoveFileW does not replace an existing file, so an old backup has to go first.
    if (exists(old))
        DeleteFileW(old.c_str());
    // Windows lets a running exe be renamed but not overwritten; this frees its name for the new
    // one.
    if (!MoveFileW(exe.c_str(), old.c_str())) {
        say("Move-Item : Cannot move the launcher to its backup name.");
        return 1;
    }
    say("Copying the new files...");
    if (env_number(L"ZB_STANDIN_COPY_FAIL", 0) == 1) {
        // Nothing has been copied yet, so restoring the name brings back the previous state.
        MoveFileExW(old.c_str(), exe.c_str(), MOVEFILE_REPLACE_EXISTING);
        say("Copying failed (robocopy 8).");
        return 1;
    }
    copy_tree(top, root);
    // A release without a file at the launcher's path gets the old one back; otherwise the backup
    // stays beside the new exe.
    if (!exists(exe))
        MoveFileExW(old.c_str(), exe.c_str(), MOVEFILE_REPLACE_EXISTING);
    // Reached only on success; the failures above leave the zip in place.
    remove_tree(tmp);
    DeleteFileW(zip.c_str());
    say("Updated.");
    return 0;
}
