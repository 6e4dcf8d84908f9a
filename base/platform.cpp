// Environment values that hold paths, read wide and converted once.
#include "base/platform.h"

// When the variable is absent, value keeps what it held.
bool get_env_utf8(const wchar_t* name, std::string* value) {
    std::wstring wide;
    if (!get_env_wide(name, &wide))
        return false;
    *value = utf16_to_utf8(wide);
    return true;
}

// Reads by offset until a read gives no bytes. After a read error, take has already had the
// earlier blocks and total still counts them, so a caller must discard its partial result on
// false. If the file cannot be opened, total is not written.
bool read_file_in_blocks(const std::wstring& path, size_t block,
                         const std::function<void(const char* bytes, size_t count)>& take, uint64_t* total) {
    ReadStream* stream = open_read_stream(path);
    if (!stream)
        return false;
    std::string buffer(block, '\0');
    uint64_t offset = 0;
    bool ok = true;
    for (;;) {
        size_t got = 0;
        if (!read_stream_at(stream, offset, &buffer[0], buffer.size(), &got)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        take(buffer.data(), got);
        offset += got;
    }
    close_read_stream(stream);
    if (total)
        *total = offset;
    return ok;
}

// The callback never stops the listing early; old items are cleared even when the folder cannot be
// listed.
bool list_folder_items(const std::wstring& folder, std::vector<ListedEntry>* items) {
    items->clear();
    return for_each_folder_item(folder, [items](const ListedEntry& item) {
        items->push_back(item);
        return true;
    });
}
