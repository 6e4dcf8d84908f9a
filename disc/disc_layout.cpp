#include "disc/disc_layout.h"

#include <algorithm>
#include <cstring>

#include <unordered_set>

#include "base/bytes.h"
#include "base/ntfs_names.h"

namespace {

const uint32_t apploader_at = 0x2440;
const uint32_t dol_header_size = 0x100;
const uint32_t largest_file_table = 16 * 1024 * 1024;  // real ones are well below 1 MiB
// What a GameCube file table can mean; past these a table is damaged at once,
// so a crafted one never makes the check build paths without end (a name
// runs to the next NUL: 700,000 entries could share one 8 MiB name).
const size_t longest_name = 255;
const size_t deepest_folder = 64;
// The paths built are a small multiple of the table (real ones come to about
// twice its size): 4 times it, and 1 MiB for the smallest tables.
uint64_t path_bytes_allowed(uint32_t table_size) { return 4ull * table_size + 1024 * 1024; }

DiscLayout damaged(DiscLayout layout, const std::string& what) {
    layout.sound = false;
    layout.damage = what;
    return layout;
}

// Reads exactly `count` bytes; `whole` is false when the file ends first.
bool read_exact(const ReadAt& read, uint64_t offset, size_t count, std::string* bytes, bool* whole) {
    if (!read(offset, count, bytes))
        return false;
    *whole = bytes->size() == count;
    return true;
}

}  // namespace

DiscLayout read_disc_layout(const ReadAt& read) {
    DiscLayout layout;
    std::string header;
    bool whole = false;
    if (!read_exact(read, 0, boot_header_size, &header, &whole))
        return layout.read_failed = true, layout;
    layout.reach = boot_header_size;
    if (!whole)
        return layout;  // cut short inside the header itself
    layout.disc_number = (unsigned char)header[6];
    layout.revision = (unsigned char)header[7];
    uint32_t dol_offset = be32(header, 0x420);
    uint32_t fst_offset = be32(header, 0x424);
    uint32_t fst_size = be32(header, 0x428);
    if (fst_size < 12 || fst_size > largest_file_table || fst_offset < boot_header_size ||
        (uint64_t)fst_offset + fst_size > full_disc_size || dol_offset < boot_header_size ||
        (uint64_t)dol_offset + dol_header_size > full_disc_size)
        return damaged(layout, "its boot header points outside a GameCube disc");
    layout.reach = std::max<uint64_t>({layout.reach, (uint64_t)fst_offset + fst_size, (uint64_t)dol_offset + dol_header_size});
    layout.system_files.push_back({"sys/boot.bin", 0, boot_header_size});
    if (fst_offset >= boot_header_size + 0x2000)
        layout.system_files.push_back({"sys/bi2.bin", boot_header_size, 0x2000});

    // The apploader: a 32-byte header, then its code and trailer.
    std::string apploader;
    if (!read_exact(read, apploader_at, 0x20, &apploader, &whole))
        return layout.read_failed = true, layout;
    layout.reach = std::max<uint64_t>(layout.reach, apploader_at + 0x20);
    if (whole) {
        uint64_t end = apploader_at + 0x20ull + be32(apploader, 0x14) + be32(apploader, 0x18);
        if (end > full_disc_size)
            return damaged(layout, "its apploader runs past the end of a GameCube disc");
        layout.reach = std::max(layout.reach, end);
        layout.system_files.push_back({"sys/apploader.img", apploader_at, end - apploader_at});
    }

    // The boot program: 7 code and 11 data sections, offsets then sizes.
    std::string dol;
    if (!read_exact(read, dol_offset, dol_header_size, &dol, &whole))
        return layout.read_failed = true, layout;
    if (whole) {
        uint64_t dol_end = (uint64_t)dol_offset + dol_header_size;
        for (int section = 0; section < 18; ++section) {
            uint32_t size = be32(dol, 0x90 + 4 * section);
            if (size == 0)
                continue;
            uint64_t end = (uint64_t)dol_offset + be32(dol, 4 * section) + size;
            if (end > full_disc_size)
                return damaged(layout, "its boot program runs past the end of a GameCube disc");
            layout.reach = std::max(layout.reach, end);
            dol_end = std::max(dol_end, end);
        }
        layout.system_files.push_back({"sys/main.dol", dol_offset, dol_end - dol_offset});
    }

    // The file table: 12-byte entries (the root first, holding the count),
    // then the names.
    std::string table;
    if (!read_exact(read, fst_offset, fst_size, &table, &whole))
        return layout.read_failed = true, layout;
    if (!whole)
        return layout;  // cut short before the table's end: its reach is known already
    const char* const bad_table = "its file table makes no sense";
    uint32_t count = be32(table, 8);
    if ((unsigned char)table[0] != 1 || count == 0 || (uint64_t)count * 12 > fst_size)
        return damaged(layout, bad_table);
    size_t names_at = (size_t)count * 12;
    struct Folder {
        std::string path;
        uint32_t end;  // index after its last entry
    };
    std::vector<Folder> folders = {{"", count}};
    uint64_t path_bytes = 0;
    // Every path as Windows opens it: two entries of one key would be one file.
    std::unordered_set<std::string> keys;
    for (uint32_t i = 1; i < count; ++i) {
        while (folders.size() > 1 && i >= folders.back().end)
            folders.pop_back();
        size_t entry = (size_t)i * 12;
        bool is_folder = table[entry] != 0;
        size_t name_at = names_at + (be32(table, entry) & 0xFFFFFF);
        // The NUL is looked for within a name's longest, not to the table's end.
        const char* nul = name_at < table.size()
                              ? (const char*)memchr(table.data() + name_at, '\0',
                                                    std::min(table.size() - name_at, longest_name + 1))
                              : nullptr;
        if (!nul || nul == table.data() + name_at)
            return damaged(layout, bad_table);
        size_t name_end = (size_t)(nul - table.data());
        std::string name = table.substr(name_at, name_end - name_at);
        if (name.find('/') != std::string::npos || name == "." || name == "..")
            return damaged(layout, bad_table);
        path_bytes += folders.back().path.size() + name.size();
        if (path_bytes > path_bytes_allowed(fst_size))
            return damaged(layout, bad_table);
        std::string path = folders.back().path + name;
        if (!keys.insert(ntfs_path_key(path)).second)
            return damaged(layout, "two of its files are one file on Windows");
        uint32_t a = be32(table, entry + 4), b = be32(table, entry + 8);
        if (is_folder) {
            if (b <= i || b > folders.back().end || folders.size() > deepest_folder)
                return damaged(layout, bad_table);
            folders.push_back({path + "/", b});
            continue;
        }
        if ((uint64_t)a + b > full_disc_size)
            return damaged(layout, "a file in its file table lies past the end of a GameCube disc");
        layout.files.push_back({path, a, b});
        layout.reach = std::max<uint64_t>(layout.reach, (uint64_t)a + b);
    }
    layout.sound = true;
    return layout;
}
