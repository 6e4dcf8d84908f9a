/*
 * Copies the saves into dated backup folders, lists and thins these out, and writes one back on
 * request. back_up_saves hashes the current files into a BackupManifest, compares it with the
 * newest backup, and only when they differ has the files copied and old backups removed. A backup
 * is a folder with a readable manifest.txt; until its last step, a rename, it carries the
 * .partial- prefix, which list_save_backups passes over. A restore checks the backup first, then
 * backs up the present saves before it overwrites them.
 */
#include "state/save_backups.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/ntfs_names.h"
#include "base/calendar.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/sizes.h"
#include "base/text.h"
#include "base/text_lines.h"
#include "hashes/sha256.h"
#include "state/backup_rules.h"

namespace {

const wchar_t* const manifest_name = L"manifest.txt";
const wchar_t* const partial_prefix = L".partial-";

// The launcher's own files in saves\ are no saves of the player.
bool launcher_cache(const std::wstring& relative) {
    // The key is the whole relative path, so disc_checks.txt counts only in the top folder, while
    // .tmp files are left out at any depth. Case does not matter.
    std::string key = lower_ascii(utf16_to_utf8(relative));
    return key == "disc_checks.txt" || ends_with(key, ".tmp");
}

// The top folder has depth 0, so files up to eight folders down are taken and deeper ones are not.
// relative grows from the top folder, which lets the same name serve below saves and below a
// backup.
void collect(const std::wstring& folder, const std::wstring& prefix, std::vector<SavedFile>* files, int depth) {
    if (depth > 8)
        return;
    for (const FolderEntry& entry : list_folder(folder + L"\\*")) {
        if (entry.name == L"." || entry.name == L"..")
            continue;
        std::wstring relative = prefix.empty() ? entry.name : prefix + L"\\" + entry.name;
        if (entry.is_folder) {
            collect(folder + L"\\" + entry.name, relative, files, depth + 1);
            continue;
        }
        if (launcher_cache(relative))
            continue;
        std::string bytes = read_whole_file(folder + L"\\" + entry.name);
        // Size and digest come from the same read, so they describe the same bytes.
        files->push_back({relative, (uint64_t)bytes.size(), sha256_of(bytes)});
    }
}

// Builds one text that is equal for equal sets of files; sorting the lines makes the order of the
// listing irrelevant. backups_to_remove gets it as contents to find backups that hold the same
// saves.
std::string key_of(const std::vector<SavedFile>& files) {
    std::vector<std::string> lines;
    for (const SavedFile& file : files)
        lines.push_back(ntfs_path_key(utf16_to_utf8(file.relative)) + " " + std::to_string(file.size) + " " + file.sha256);
    std::sort(lines.begin(), lines.end());
    std::string key;
    for (const std::string& line : lines)
        key += line + "\n";
    return key;
}

// 0 gives 19700101-000000: always UTC, so a change of the local clock's zone does not disturb the
// names.
std::string stamp_of(int64_t when) {
    std::tm utc = utc_fields(when);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

// The search starts at index 3, behind a drive's root: C:\a\b makes C:\a in the loop and C:\a\b
// after it. The result of each create_folder is not looked at, as a level may exist already; the
// test at the end decides.
bool make_folders(const std::wstring& path) {
    // Each level from the top: create_folder makes one.
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        create_folder(path.substr(0, at));
    create_folder(path);
    return folder_exists(path);
}

namespace {

// A new folder with the saves' files and the manifest, renamed into place at the end.
bool write_backup(const std::wstring& saves_folder, const std::wstring& backups, const BackupManifest& manifest,
                  std::string* why_not) {
    if (!make_folders(backups)) {
        *why_not = "its folder could not be made";
        return false;
    }
    std::string stamp = stamp_of(manifest.made_at);
    std::wstring partial = backups + L"\\" + partial_prefix + utf8_to_utf16(stamp);
    // A try that broke off in the same second may have left this folder, and its files must not
    // get into the new backup.
    delete_folder_tree(partial);
    create_folder(partial);
    for (const SavedFile& file : manifest.files) {
        std::wstring target = partial + L"\\" + file.relative;
        size_t slash = target.rfind(L'\\');
        make_folders(target.substr(0, slash));
        std::string bytes = read_whole_file(saves_folder + L"\\" + file.relative);
        // The manifest comes from an earlier read. A file changed since then makes the backup
        // fail, rather than hold bytes its manifest does not describe.
        if (bytes.size() != file.size || sha256_of(bytes) != file.sha256 || !write_file_replacing(target, bytes)) {
            delete_folder_tree(partial);
            *why_not = "saves\\" + utf16_to_utf8(file.relative) + " could not be copied (is the disk full?)";
            return false;
        }
    }
    if (!write_file_replacing(partial + L"\\" + manifest_name, manifest_text(manifest))) {
        delete_folder_tree(partial);
        *why_not = "its manifest could not be written (is the disk full?)";
        return false;
    }
    std::wstring final_name = backups + L"\\" + utf8_to_utf16(stamp);
    // Backups made in the same second would share a name: the second gets -2 at its end, the third
    // -3, up to -99.
    for (int n = 2; path_exists(final_name) && n < 100; ++n)
        final_name = backups + L"\\" + utf8_to_utf16(stamp + "-" + std::to_string(n));
    if (!rename_folder(partial, final_name)) {
        delete_folder_tree(partial);
        *why_not = "it could not be put in place";
        return false;
    }
    return true;
}

// The name handed over is the full folder path, so what comes back can be deleted as it is.
// Folders without a readable manifest are not listed and so are not removed.
void apply_kept_rules(const std::wstring& backups, int64_t now) {
    std::vector<BackupSummary> summaries;
    for (const SaveBackup& backup : list_save_backups(backups))
        summaries.push_back({utf16_to_utf8(backup.folder), backup.manifest.made_at, backup.size(),
                             key_of(backup.manifest.files)});
    for (const std::string& folder : backups_to_remove(summaries, now))
        delete_folder_tree(utf8_to_utf16(folder));
}

}  // namespace

// read_manifest expects the lines in just this order. The file's name stands last on its line
// because it may contain blanks.
std::string manifest_text(const BackupManifest& m) {
    std::string text = "Zarvel Brimlet save backup\r\n";
    text += "made " + std::to_string(m.made_at) + "\r\n";
    text += "why " + visible_text(m.why) + "\r\n";
    text += "launcher " + visible_text(m.launcher_version) + "\r\n";
    for (const SavedFile& file : m.files)
        text += "file " + std::to_string(file.size) + " " + file.sha256 + " " + utf16_to_utf8(file.relative) + "\r\n";
    text += "end\r\n";
    return text;
}

// Fills a local manifest and assigns it at the end, so m is unchanged when the result is false.
bool read_manifest(const std::string& text, BackupManifest* m) {
    std::vector<std::string> lines = split_lines(text);
    // Title, made, why, launcher and end make five lines even with no files; a text cut short
    // lacks the end.
    if (lines.size() < 5 || lines[0] != "Zarvel Brimlet save backup" || lines.back() != "end")
        return false;
    BackupManifest read;
    uint64_t made = 0;
    if (lines[1].rfind("made ", 0) != 0 || !all_digits(lines[1].substr(5), 19) || !parse_unsigned(lines[1].substr(5), &made))
        return false;
    read.made_at = (int64_t)made;
    if (lines[2].rfind("why ", 0) != 0 || lines[3].rfind("launcher ", 0) != 0)
        return false;
    read.why = lines[2].substr(4);
    read.launcher_version = lines[3].substr(9);
    for (size_t i = 4; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        // In "file 12 <digest> a b.raw" first is 7 and second 72, and all from 73 on is the name,
        // blanks included. On a line too short both are npos, and the test below refuses it before
        // any substr runs.
        size_t first = line.find(' ', 5), second = first == std::string::npos ? first : line.find(' ', first + 1);
        uint64_t size = 0;
        if (line.rfind("file ", 0) != 0 || second == std::string::npos || !parse_unsigned(line.substr(5, first - 5), &size))
            return false;
        std::string digest = line.substr(first + 1, second - first - 1), name = line.substr(second + 1);
        // The name is later joined to the backup's folder and to saves, so one that could lead
        // elsewhere is refused: two dots anywhere (a..b too), a leading backslash or a colon.
        // Digests are compared as text, hence lower case only.
        if (digest.size() != 64 || digest.find_first_not_of("0123456789abcdef") != std::string::npos || name.empty() ||
            name.find("..") != std::string::npos || name[0] == '\\' || name.find(':') != std::string::npos)
            return false;
        read.files.push_back({utf8_to_utf16(name), size, digest});
    }
    *m = read;
    return true;
}

bool same_saves(std::vector<SavedFile> a, std::vector<SavedFile> b) { return key_of(a) == key_of(b); }

// ZB_SAVE_BACKUPS is taken as it stands. Otherwise the port folder's name is followed by eight
// digits from the digest of its whole path, which keeps port folders of the same name in different
// places apart. Empty means neither variable gave a folder; back_up_saves reports that as a
// failure.
std::wstring save_backups_folder() {
    std::wstring chosen;
    if (get_env_wide(L"ZB_SAVE_BACKUPS", &chosen) && !chosen.empty())
        return chosen;
    std::wstring local;
    if (!get_env_wide(L"LOCALAPPDATA", &local) || local.empty())
        return L"";
    std::string whole = ntfs_path_key(utf16_to_utf8(port_folder()));
    std::string name = visible_text(utf16_to_utf8(file_name_of(port_folder())));
    return local + L"\\Zarvel Brimlet\\save backups\\" + utf8_to_utf16(name + " " + sha256_of(whole).substr(0, 8));
}

std::vector<SavedFile> current_saves(const std::wstring& saves_folder) {
    std::vector<SavedFile> files;
    collect(saves_folder, L"", &files, 0);
    return files;
}

// Needs the list newest first, as list_save_backups returns it, because the first entry is told as
// the newest.
std::string save_backups_summary(const std::vector<SaveBackup>& backups) {
    if (backups.empty())
        return "";
    uint64_t total = 0;
    for (const SaveBackup& backup : backups)
        total += backup.size();
    std::string stamp = stamp_of(backups[0].manifest.made_at);  // YYYYMMDD-HHMMSS
    // Cut by position: 19700101-000000 becomes 1970-01-01 00:00 UTC, without the seconds.
    std::string when = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
                       stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + " UTC";
    return std::to_string(backups.size()) + ", the newest made " + when + " " + visible_text(backups[0].manifest.why) +
           ", " + size_text(total) + " in all";
}

// Judges the size alone, both limits included: 524288 is 64 times 8192 and passes, 524289 does
// not, and 0 divides evenly but is too small.
bool card_size_is_sound(uint64_t size) {
    return size % 8192 == 0 && size >= 512 * 1024 && size <= 16 * 1024 * 1024;
}

// The result points into the manifest's own list, so it holds only while that manifest lives
// unchanged. The whole relative path is compared; a card in a subfolder is not found.
const SavedFile* card_in(const BackupManifest& manifest) {
    for (const SavedFile& file : manifest.files)
        if (lower_ascii(utf16_to_utf8(file.relative)) == "card_a.raw")
            return &file;
    return nullptr;
}

// The first match is the newest only because the list is sorted that way. Callers must test for -1
// before using it as an index.
int newest_with_a_sound_card(const std::vector<SaveBackup>& backups) {
    for (size_t i = 0; i < backups.size(); ++i) {
        const SavedFile* card = card_in(backups[i].manifest);
        if (card && card_size_is_sound(card->size))
            return (int)i;
    }
    return -1;
}

// Adds up the sizes the manifest states, without reading the disk; manifest.txt itself is not
// counted.
uint64_t SaveBackup::size() const {
    uint64_t total = 0;
    for (const SavedFile& file : manifest.files)
        total += file.size;
    return total;
}

std::vector<SaveBackup> list_save_backups(const std::wstring& folder) {
    std::vector<SaveBackup> found;
    for (const FolderEntry& entry : list_folder(folder + L"\\*")) {
        if (!entry.is_folder || entry.name == L"." || entry.name == L".." || entry.name.rfind(partial_prefix, 0) == 0)
            continue;
        SaveBackup backup;
        backup.folder = folder + L"\\" + entry.name;
        if (read_manifest(read_whole_file(backup.folder + L"\\" + manifest_name), &backup.manifest))
            found.push_back(backup);
    }
    std::stable_sort(found.begin(), found.end(), [](const SaveBackup& a, const SaveBackup& b) {
        // For the same second the greater name goes first, so the one ending in -2 comes before
        // the one without a number, which was made earlier.
        return a.manifest.made_at != b.manifest.made_at ? a.manifest.made_at > b.manifest.made_at : a.folder > b.folder;
    });
    return found;
}

// Must not run while a backup is being written, since it would delete the folder being filled.
void remove_partial_backups(const std::wstring& folder) {
    for (const FolderEntry& entry : list_folder(folder + L"\\*"))
        if (entry.is_folder && entry.name.rfind(partial_prefix, 0) == 0)
            delete_folder_tree(folder + L"\\" + entry.name);
}

BackupOutcome back_up_saves(const std::wstring& saves_folder, const std::wstring& backups, const std::string& why,
                            const std::string& launcher_version, int64_t now) {
    BackupOutcome outcome;
    BackupManifest manifest;
    manifest.made_at = now;
    manifest.why = why;
    manifest.launcher_version = launcher_version;
    manifest.files = current_saves(saves_folder);
    // Tested before the backup folder, so a missing folder is no failure as long as there are no
    // saves.
    if (manifest.files.empty())
        return outcome;  // nothing saved yet
    if (backups.empty()) {
        outcome.failed = true;
        outcome.line = "The saves could not be backed up " + why + ": there is no folder for backups (LOCALAPPDATA).";
        return outcome;
    }
    std::vector<SaveBackup> existing = list_save_backups(backups);
    // Only the newest is compared: saves that go from A to B and back to A get a third backup.
    if (!existing.empty() && same_saves(existing[0].manifest.files, manifest.files))
        return outcome;  // the newest backup holds these saves already
    std::string why_not;
    if (!write_backup(saves_folder, backups, manifest, &why_not)) {
        outcome.failed = true;
        outcome.line = "The saves could not be backed up " + why + ": " + why_not + ".";
        return outcome;
    }
    outcome.made = true;
    outcome.line = "Saves backed up " + why + ".";
    // Old backups go only after the new one is in place, so a failed write costs none of them.
    apply_kept_rules(backups, now);
    return outcome;
}

BackupOutcome put_saves_in_place(const std::vector<std::pair<std::wstring, std::string>>& files,
                                 const std::wstring& saves_folder, const std::wstring& backups, const std::string& why,
                                 const std::string& launcher_version, int64_t now) {
    BackupOutcome first = back_up_saves(saves_folder, backups, why, launcher_version, now);
    // Without this backup the overwriting below could destroy the only copy. An outcome with
    // neither flag set goes on: there was nothing to keep, or the newest backup holds it.
    if (first.failed) {
        first.line += " Nothing was put in place.";
        return first;
    }
    BackupOutcome outcome;
    // Files in saves that the list does not name stay as they are. When one write fails, those
    // before it remain written.
    for (const auto& file : files) {
        std::wstring target = saves_folder + L"\\" + file.first;
        make_folders(target.substr(0, target.rfind(L'\\')));
        if (!write_file_replacing(target, file.second)) {
            outcome.failed = true;
            outcome.line = "saves\\" + utf16_to_utf8(file.first) + " could not be written; the saves as they were are in the newest backup.";
            return outcome;
        }
    }
    outcome.made = true;
    return outcome;
}

BackupOutcome restore_save_backup(const SaveBackup& backup, const std::wstring& saves_folder,
                                  const std::wstring& backups, const std::string& launcher_version, int64_t now) {
    BackupOutcome outcome;
    // Every file read and checked before the first is written.
    std::vector<std::pair<std::wstring, std::string>> files;
    for (const SavedFile& file : backup.manifest.files) {
        std::string bytes = read_whole_file(backup.folder + L"\\" + file.relative);
        if (bytes.size() != file.size || sha256_of(bytes) != file.sha256) {
            outcome.failed = true;
            outcome.line = "This backup is damaged (" + utf16_to_utf8(file.relative) + " differs from its manifest): nothing was restored.";
            return outcome;
        }
        // The bytes stay in memory because the backup made before writing may push this very
        // backup out under the kept rules, folder and all.
        files.push_back({file.relative, bytes});
    }
    outcome = put_saves_in_place(files, saves_folder, backups, "before a restore", launcher_version, now);
    // A failure keeps its own line. why is worded to fit here: "before a restore" gives "Restored
    // the backup made before a restore."
    if (outcome.made)
        outcome.line = "Restored the backup made " + backup.manifest.why + ".";
    return outcome;
}
