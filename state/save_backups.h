// Backups of the player's saves\ (the memory card, settings.ini, controls.ini
// and whatever else the game keeps there; not the launcher's own caches),
// kept outside the port folder in the user's local application data, in a
// folder named after this port folder, so that deleting or replacing the
// port folder loses none of them. Each backup is a folder written whole or
// not at all (under a temporary name, then renamed), with a manifest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SavedFile {
    std::wstring relative;  // below saves\, "\" between folders
    uint64_t size = 0;
    std::string sha256;     // 64 lower-case hex digits
};

struct BackupManifest {
    int64_t made_at = 0;  // seconds since 1970, UTC
    std::string why;      // "before a build", "before the game started", ...
    std::string launcher_version;
    std::vector<SavedFile> files;
};
std::string manifest_text(const BackupManifest& manifest);
// False for anything that is not a whole manifest as manifest_text writes it.
bool read_manifest(const std::string& text, BackupManifest* manifest);
// Two lists of files hold the same saves (names by NTFS's rules, sizes, digests).
bool same_saves(std::vector<SavedFile> a, std::vector<SavedFile> b);

// Where this port folder's backups go: %LOCALAPPDATA%\Zarvel Brimlet\save
// backups\<the port folder's name> <8 hex digits of its whole path>.
// ZB_SAVE_BACKUPS names the folder instead (tests).
std::wstring save_backups_folder();
// Makes a folder and those above it; true when it is there.
bool make_folders(const std::wstring& path);
// The player's files of saves\ as they are now.
std::vector<SavedFile> current_saves(const std::wstring& saves_folder);

struct SaveBackup {
    std::wstring folder;  // the backup's folder
    BackupManifest manifest;
    uint64_t size() const;
};
// The backups in `folder`, newest first; partial ones (".partial-" folders
// or a missing or damaged manifest) are not listed.
std::vector<SaveBackup> list_save_backups(const std::wstring& folder);
// At the start: what a crash or a full disk left half-written goes.
void remove_partial_backups(const std::wstring& folder);

struct BackupOutcome {
    bool made = false;    // a new backup was written
    bool failed = false;  // it should have been and could not
    std::string line;     // for the log and the page
};
// "3, the newest made 2027-01-03 00:15 UTC before a build, 1.5 MB in all"
// (empty when there is none): what the support file says of them.
std::string save_backups_summary(const std::vector<SaveBackup>& backups);

// A GameCube memory card's image: a whole number of 8 KiB blocks, from the
// smallest card (512 KiB) to the largest (16 MiB).
bool card_size_is_sound(uint64_t size);
// The backup's card_a.raw, or null when it holds none.
const SavedFile* card_in(const BackupManifest& manifest);
// The newest backup whose card_a.raw is sound, or -1.
int newest_with_a_sound_card(const std::vector<SaveBackup>& backups);

// A new backup of saves\ when anything differs from the newest one, then the
// kept-backups rules; `now` in seconds since 1970.
BackupOutcome back_up_saves(const std::wstring& saves_folder, const std::wstring& backups, const std::string& why,
                            const std::string& launcher_version, int64_t now);
// Writes `files` (below saves\, with their bytes) into saves\, each whole or
// not at all, after backing up the saves as they are ("before a restore").
BackupOutcome put_saves_in_place(const std::vector<std::pair<std::wstring, std::string>>& files,
                                 const std::wstring& saves_folder, const std::wstring& backups, const std::string& why,
                                 const std::string& launcher_version, int64_t now);
// Puts a backup's files in place, each whole or not at all, after backing up
// the saves as they are (so a restore can itself be undone).
BackupOutcome restore_save_backup(const SaveBackup& backup, const std::wstring& saves_folder,
                                  const std::wstring& backups, const std::string& launcher_version, int64_t now);
