#include "state/saves_archive.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <utility>
#include <vector>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "base/calendar.h"
#include "base/ntfs_names.h"
#include "base/platform.h"
#include "base/text.h"
#include "hashes/sha256.h"
#include "state/save_backups.h"

namespace {

const char* const manifest_entry = "manifest.txt";

// Turns a manifest path into its zip entry name: "a\b.bin" becomes "saves/a/b.bin". import_saves
// undoes this by dropping the first six characters and turning the slashes back.
std::string relative_to_zip(const std::wstring& relative) {
    std::string path = utf16_to_utf8(relative);
    std::replace(path.begin(), path.end(), '\\', '/');
    return "saves/" + path;
}

// `why` is a clause without a full stop, since it is set into the middle of a sentence; done stays
// false.
SavesMove refused(const std::string& why) {
    SavesMove move;
    move.line = "Nothing was imported: " + why + ".";
    return move;
}

}  // namespace

// The name is 40 characters for a four-digit year, well within the buffer. It goes down to the
// minute, so two exports in the same minute get the same name and export_saves has to number the
// second.
std::wstring saves_export_name(int64_t now) {
    std::tm utc = utc_fields(now);
    char text[64];
    std::strftime(text, sizeof text, "Zarvel Brimlet saves %Y-%m-%d %H%M.zip", &utc);
    return utf8_to_utf16(text);
}

SavesMove export_saves(const std::wstring& saves_folder, const std::wstring& folder,
                       const std::string& launcher_version, int64_t now) {
    SavesMove move;
    BackupManifest manifest;
    manifest.made_at = now;
    manifest.why = "exported";
    manifest.launcher_version = launcher_version;
    manifest.files = current_saves(saves_folder);
    if (manifest.files.empty()) {
        move.line = "There are no saves to export yet (saves\\ holds none).";
        return move;
    }
    std::vector<ZipInput> inputs;
    inputs.push_back({manifest_entry, manifest_text(manifest)});
    for (const SavedFile& file : manifest.files) {
        // current_saves took the size and digest earlier, and the game may have written since.
        // Packing newer bytes under the old digest would make a zip that import_saves refuses.
        std::string bytes = read_whole_file(saves_folder + L"\\" + file.relative);
        if (bytes.size() != file.size || sha256_of(bytes) != file.sha256) {
            move.line = "saves\\" + utf16_to_utf8(file.relative) + " changed while it was read: nothing was exported.";
            return move;
        }
        inputs.push_back({relative_to_zip(file.relative), std::move(bytes)});
    }
    std::string zip = zip_archive(inputs, now);
    if (zip.empty()) {
        move.line = "The saves are too large for one zip: nothing was exported.";
        return move;
    }
    std::wstring name = saves_export_name(now);
    // Drops the four characters of ".zip" so that the number goes before the extension.
    std::wstring stem = name.substr(0, name.size() - 4);
    std::wstring target = folder + L"\\" + name;
    // Tries " (2)" up to " (99)". If that last name is taken as well, the loop ends with target
    // still existing, and the check below reports a failure instead of replacing a file.
    for (int n = 2; path_exists(target) && n < 100; ++n)
        target = folder + L"\\" + stem + L" (" + std::to_wstring(n) + L").zip";
    // write_file_replacing writes a temporary file and renames it: whole or nothing.
    if (path_exists(target) || !write_file_replacing(target, zip)) {
        move.line = "The zip could not be written in " + utf16_to_utf8(folder) + " (is the disk full or the folder read-only?).";
        return move;
    }
    move.done = true;
    move.path = target;
    move.line = "Saves exported to " + utf16_to_utf8(target) + ".";
    return move;
}

SavesMove import_saves(const std::wstring& zip_path, const std::wstring& saves_folder, const std::wstring& backups,
                       const std::string& launcher_version, int64_t now) {
    uint64_t size = 0;
    if (!file_size(zip_path, &size))
        return refused("the zip could not be opened");
    // Checked before the read, so an oversized file is never loaded into memory. Exactly
    // 268,435,456 bytes still passes.
    if (size > saves_import_limit)
        return refused("the zip is larger than any saves export (256 MB)");
    std::string zip = read_whole_file(zip_path);
    if (zip.size() != size)
        return refused("the zip could not be read whole");
    // Serves the zip reader from memory. The offset check comes first because substr throws past
    // the end; a range running over the end gives fewer bytes than asked, and an offset right at
    // the end gives none.
    ReadAt read_at = [&zip](uint64_t offset, size_t count, std::string* bytes) {
        if (offset > zip.size())
            return false;
        *bytes = zip.substr((size_t)offset, count);
        return true;
    };
    std::vector<ZipItem> items;
    std::string why;
    if (!read_checked_zip(zip.size(), read_at, &items, &why))
        return refused(why.empty() ? "it is damaged, or holds a name or an entry that could unpack as something else"
                                   : why);
    // Adds up the sizes the entries state, so the total is judged before this function unpacks any
    // of them.
    uint64_t unpacked = 0;
    const ZipItem* manifest_item = nullptr;
    for (const ZipItem& item : items) {
        unpacked += item.size;
        if (item.folder)
            continue;
        // The manifest's name must match exactly, while the folder may be spelled "Saves/" too. A
        // file named just "saves" has a single part and is refused.
        if (item.path == manifest_entry)
            manifest_item = &item;
        else if (item.parts.size() < 2 || lower_ascii(item.path.substr(0, 6)) != "saves/")
            return refused("it holds " + visible_text(item.path) + ", which is no part of a saves export");
    }
    if (unpacked > saves_import_limit)
        return refused("its files come to more than any saves export (256 MB)");
    if (!manifest_item)
        return refused("it holds no manifest.txt, so it is not a saves export of this launcher");
    auto unpack = [&read_at](const ZipItem& item, std::string* bytes) {
        bytes->clear();
        return unpack_zip_item(item, read_at, [bytes](const unsigned char* piece, size_t count) {
            bytes->append((const char*)piece, count);
            return true;
        });
    };
    std::string manifest_bytes;
    BackupManifest manifest;
    if (!unpack(*manifest_item, &manifest_bytes) || !read_manifest(manifest_bytes, &manifest))
        return refused("its manifest.txt is damaged");
    // Every file as its manifest line says, each listed once, none missing.
    std::vector<std::pair<std::wstring, std::string>> files;
    std::set<std::string> seen;
    for (const ZipItem& item : items) {
        if (item.folder || &item == manifest_item)
            continue;
        // Cuts off "saves/" and restores backslashes, the form the manifest uses, so that both
        // sides can be compared by their keys.
        std::string relative = item.path.substr(6);
        std::replace(relative.begin(), relative.end(), '/', '\\');
        const SavedFile* listed = nullptr;
        for (const SavedFile& file : manifest.files)
            if (ntfs_path_key(utf16_to_utf8(file.relative)) == ntfs_path_key(relative))
                listed = &file;
        if (!listed)
            return refused("saves\\" + visible_text(relative) + " in it is not in its manifest");
        std::string bytes;
        if (!unpack(item, &bytes) || bytes.size() != listed->size || sha256_of(bytes) != listed->sha256)
            return refused("saves\\" + visible_text(relative) + " in it differs from its manifest");
        seen.insert(ntfs_path_key(relative));
        // The file is placed under the manifest's spelling of its name, not the zip's.
        files.push_back({listed->relative, std::move(bytes)});
    }
    // The loop above showed that each file in the zip is listed; this one shows the reverse, that
    // each listed file was in the zip.
    for (const SavedFile& file : manifest.files)
        if (!seen.count(ntfs_path_key(utf16_to_utf8(file.relative))))
            return refused("saves\\" + visible_text(utf16_to_utf8(file.relative)) + " is in its manifest but not in it");
    // A manifest without files in a zip without files agrees with itself and gets through both
    // loops, so it is caught here.
    if (files.empty())
        return refused("it holds no saves");
    BackupOutcome placed = put_saves_in_place(files, saves_folder, backups, "before an import", launcher_version, now);
    SavesMove move;
    move.done = placed.made;
    move.line = placed.made ? "Imported the saves of " + visible_text(utf16_to_utf8(file_name_of(zip_path))) +
                                  "; the saves as they were are in the newest backup."
                            : placed.line;
    return move;
}
