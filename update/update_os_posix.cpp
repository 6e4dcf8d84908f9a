// Native test builds: no HTTPS client (every request fails, as with no
// network), no hashing; files through the C library; program starts recorded.
#include "update/update_os.h"

#include <cstdio>
#include <filesystem>

#include "core/platform.h"

HttpsResponse* https_get(const HttpsGet&, uint32_t*, std::string*) { return nullptr; }
bool https_read(HttpsResponse*, char*, size_t, size_t*) { return false; }
void https_close(HttpsResponse*) {}

Sha256* sha256_begin() { return nullptr; }
void sha256_add(Sha256*, const char*, size_t) {}
std::string sha256_finish(Sha256*) { return std::string(); }

static std::string native(const std::wstring& path) {
    std::string p = utf16_to_utf8(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

struct PackageFile {
    FILE* file;
};
PackageFile* package_create(const std::wstring& path) {
    FILE* file = fopen(native(path).c_str(), "wb");
    return file ? new PackageFile{file} : nullptr;
}
bool package_write(PackageFile* f, const char* bytes, size_t count) { return fwrite(bytes, 1, count, f->file) == count; }
bool package_close(PackageFile* f) {
    bool ok = fclose(f->file) == 0;
    delete f;
    return ok;
}
bool file_size(const std::wstring& path, uint64_t* size) {
    std::error_code error;
    *size = std::filesystem::file_size(native(path), error);
    return !error;
}
bool read_file_at(const std::wstring& path, uint64_t offset, size_t count, std::string* bytes) {
    FILE* file = fopen(native(path).c_str(), "rb");
    if (!file)
        return false;
    bytes->assign(count, '\0');
    bool ok = fseek(file, (long)offset, SEEK_SET) == 0 && fread(&(*bytes)[0], 1, count, file) == count;
    fclose(file);
    return ok;
}
bool move_file_replacing(const std::wstring& from, const std::wstring& to) {
    std::error_code error;
    std::filesystem::rename(native(from), native(to), error);
    return !error;
}
bool start_program(const std::wstring&, const std::wstring&) { return false; }
