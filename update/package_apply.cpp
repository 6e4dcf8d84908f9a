#include "update/package_apply.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/ntfs_names.h"
#include "base/platform.h"
#include "base/text.h"
#include "base/text_lines.h"
#include "hashes/sha256.h"

namespace {

// 0 turns this off; n makes the nth move into place of a Laying fail as if the disk had refused
// it, which sends the caller down its undo path.
std::atomic<int> failing_write{0};

// Makes one level at a time: "a\b" gives root\a, then root\a\b. Success is judged by looking for
// the folder again, not by what create_folder reports. `created` receives just the folders that
// were missing, parents before children, and undo() relies on that order. An empty relative folder
// needs nothing and succeeds.
bool make_folders_below(const std::wstring& root, const std::wstring& relative_folder,
                        std::vector<std::wstring>* created) {
    std::wstring path = root;
    size_t start = 0;
    while (start <= relative_folder.size() && !relative_folder.empty()) {
        size_t end = relative_folder.find(L'\\', start);
        path += L"\\" + relative_folder.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!folder_exists(path)) {
            create_folder(path);
            if (!folder_exists(path))
                return false;
            if (created)
                created->push_back(path);
        }
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return true;
}

// "data\maps\x.bin" gives "data\maps". A file directly below the port gives "", which
// make_folders_below accepts and which ends the walk up the parents in go_back_to_previous.
std::wstring folder_part(const std::wstring& relative) {
    size_t slash = relative.rfind(L'\\');
    return slash == std::wstring::npos ? L"" : relative.substr(0, slash);
}

// `hex` is filled in even when the read fails, then with the digest of whatever arrived, so
// callers must look at the result first.
bool file_digest(const std::wstring& path, uint64_t* size, std::string* hex) {
    Sha256 hash;
    bool ok = read_file_in_blocks(path, 4 << 20, [&hash](const char* bytes, size_t count) {
        sha256_update(hash, bytes, count);
    }, size);
    *hex = sha256_hex(hash);
    return ok;
}

// A missing folder counts as not empty, so the cleanup after going back can ask about the same
// folder twice.
bool folder_is_empty(const std::wstring& folder) {
    if (!folder_exists(folder))
        return false;
    for (const FolderEntry& entry : list_folder(folder + L"\\*"))
        if (entry.name != L"." && entry.name != L"..")
            return false;
    return true;
}

bool same_path(const std::wstring& a, const std::wstring& b) {
    return ntfs_path_key(utf16_to_utf8(a)) == ntfs_path_key(utf16_to_utf8(b));
}

// One file put in place (or removed), and how to undo it.
struct Laid {
    std::wstring relative;
    bool had_one = false;   // a file was there: it is kept aside
    bool is_exe = false;    // the running exe: renamed to its ".old"
};

// Lays files over the port folder, each move whole, and undoes every step
// when one fails. The files that were there go to `aside` (same paths below it).
struct Laying {
    ApplyPlaces places;
    std::wstring aside;
    // One entry per file that got past being set aside, in the order of the lay() calls;
    // apply_package relies on that order to match entries with its own file list.
    std::vector<Laid> done;
    std::vector<std::wstring> created_folders;
    // Counts moves into place, not removals; it is compared with failing_write.
    int writes = 0;

    std::wstring in_port(const std::wstring& relative) const { return places.port + L"\\" + relative; }
    std::wstring kept(const std::wstring& relative) const { return aside + L"\\" + relative; }

    // `source`: the file to move into place, or empty to remove the one there.
    bool lay(const std::wstring& relative, const std::wstring& source, std::string* failure) {
        std::wstring target = in_port(relative);
        Laid step;
        step.relative = relative;
        step.is_exe = same_path(target, places.exe);
        step.had_one = path_exists(target);
        // Whatever stands at the target is moved out before the new file comes in. If that fails,
        // lay() returns without recording the step, so undo() will not touch this target.
        if (step.had_one) {
            if (!make_folders_below(aside, folder_part(relative), nullptr)) {
                *failure = "build\\update could not keep " + utf16_to_utf8(relative) + " (is the disk full?)";
                return false;
            }
            bool kept_aside;
            if (step.is_exe) {
                // The running exe cannot be written over, only renamed; a copy is kept.
                std::wstring old = places.exe + L".old";
                delete_file(old);
                std::string bytes = read_whole_file(target);
                // The order matters: the copy for the kept version is written first, and the exe
                // is renamed only if that worked. An exe that reads as empty counts as a failure,
                // so no empty copy is ever kept.
                kept_aside = !bytes.empty() && write_file_replacing(kept(relative), bytes) &&
                             move_file_replacing(target, old);
            } else {
                kept_aside = move_file_replacing(target, kept(relative));
            }
            if (!kept_aside) {
                *failure = utf16_to_utf8(relative) + " could not be moved aside (is it in use?)";
                return false;
            }
        }
        // Recorded before the new file moves in. Should that move fail, the old file is already
        // aside, and undo() must know of it to bring it back.
        done.push_back(step);
        // With no source the step ends here: moving the old file aside was the removal, and undo()
        // can still return it.
        if (source.empty())
            return true;
        writes += 1;
        bool refused = failing_write.load() > 0 && writes == failing_write.load();
        if (refused || !make_folders_below(places.port, folder_part(relative), &created_folders) ||
            !move_file_replacing(source, target)) {
            *failure = utf16_to_utf8(relative) + " could not be written (is it in use, or the disk full?)";
            return false;
        }
        return true;
    }

    // Every step back, newest first; the folder is as it was.
    void undo() {
        for (auto step = done.rbegin(); step != done.rend(); ++step) {
            std::wstring target = in_port(step->relative);
            // The exe comes back from its ".old" name rather than from `aside`. The copy made
            // there stays behind for the caller to delete with the rest of that folder.
            if (step->is_exe) {
                delete_file(target);
                move_file_replacing(places.exe + L".old", target);
            } else {
                delete_file(target);
                if (step->had_one)
                    move_file_replacing(kept(step->relative), target);
            }
        }
        // Newest first, so a folder goes before the parent it was made in. Folders that existed
        // before the laying are not in the list.
        for (auto folder = created_folders.rbegin(); folder != created_folders.rend(); ++folder)
            delete_folder_tree(*folder);
        done.clear();
        created_folders.clear();
    }
};

// The files below the package's one top folder, as paths below the port.
std::vector<std::pair<std::wstring, const ZipItem*>> package_files(const std::vector<ZipItem>& items) {
    // The folder in which macOS archives carry resource forks; it sits beside the real top folder
    // and holds nothing for the port.
    static const std::string forks = ntfs_path_key("__MACOSX");
    std::vector<std::pair<std::wstring, const ZipItem*>> files;
    for (const ZipItem& item : items) {
        if (item.folder || item.parts.size() < 2)
            continue;  // folders come with their files; files beside the top folder are not the port's
        size_t slash = item.path.find('/');
        if (ntfs_path_key(item.path.substr(0, slash)) == forks)
            continue;
        // Drops the top folder's name: "top/data/a.txt" becomes "data\a.txt". The list points into
        // `items`, which must outlive it.
        std::string relative = item.path.substr(slash + 1);
        std::replace(relative.begin(), relative.end(), '/', '\\');
        files.push_back({utf8_to_utf16(relative), &item});
    }
    return files;
}

bool unpack_to(const ZipItem& item, const ReadAt& read_at, const std::wstring& path) {
    WriteStream* stream = open_write_stream(path);
    if (!stream)
        return false;
    bool ok = unpack_zip_item(item, read_at, [stream](const unsigned char* bytes, size_t count) {
        return write_stream(stream, (const char*)bytes, count);
    });
    // The close comes first in the expression so that the stream is closed even after a failed
    // unpack. A failed close also fails the file.
    return close_write_stream(stream) && ok;
}

}  // namespace

void fail_apply_at_write(int n) { failing_write.store(n); }

// Runs job(0) to job(count - 1) and returns when all are done. The calling thread is one of the
// workers: 3 jobs on 16 cores use two new threads and the caller. At most 8 workers run, and a
// hardware_concurrency() of 0 (unknown) counts as 1. With a count of 0 no thread starts. Jobs run
// at the same time and in no fixed order, so each must write to places of its own.
void for_each_in_parallel(size_t count, const std::function<void(size_t)>& job) {
    size_t workers = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    workers = std::min(workers, count);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands an index to one worker alone, and a worker that finishes
        // early simply takes the next one.
        for (size_t i = next++; i < count; i = next++)
            job(i);
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
}

std::wstring unpacked_folder(const ApplyPlaces& places) { return places.port + L"\\build\\update\\unpacked"; }
std::wstring previous_folder(const ApplyPlaces& places) { return places.port + L"\\build\\update\\previous"; }

std::string previous_version_text(const PreviousVersion& previous) {
    std::string text = "Zarvel Brimlet previous version\r\nversion " + visible_text(previous.version) + "\r\n";
    for (const KeptFile& file : previous.replaced)
        text += "kept " + std::to_string(file.size) + " " + file.sha256 + " " + utf16_to_utf8(file.relative) + "\r\n";
    for (const std::wstring& added : previous.added)
        text += "added " + utf16_to_utf8(added) + "\r\n";
    // The closing line lets read_previous_version refuse a manifest that was cut short.
    return text + "end\r\n";
}

// All or nothing: one line it cannot read refuses the whole manifest, and `previous` is written
// only at the end. The shortest accepted text has the heading, the version and "end", with no
// files between.
bool read_previous_version(const std::string& text, PreviousVersion* previous) {
    std::vector<std::string> lines = split_lines(text);
    if (lines.size() < 3 || lines[0] != "Zarvel Brimlet previous version" || lines[1].rfind("version ", 0) != 0 ||
        lines.back() != "end")
        return false;
    PreviousVersion read;
    read.version = lines[1].substr(8);
    // A path of the port's own: no climbing out, no drive, no leading separator.
    auto plain = [](const std::string& name) {
        return !name.empty() && name[0] != '\\' && name.find(':') == std::string::npos &&
               ("\\" + name + "\\").find("\\..\\") == std::string::npos;
    };
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("added ", 0) == 0 && plain(line.substr(6))) {
            read.added.push_back(utf8_to_utf16(line.substr(6)));
            continue;
        }
        // The search starts at 5, just past "kept ". In "kept 12 <digest> a b.txt" the first space
        // found is at 7, so the size is "12"; the name is all that follows the second, spaces
        // included. A refused "added " line also ends up here and fails for not starting with
        // "kept ".
        size_t first = line.find(' ', 5), second = first == std::string::npos ? first : line.find(' ', first + 1);
        uint64_t size = 0;
        if (line.rfind("kept ", 0) != 0 || second == std::string::npos || !parse_unsigned(line.substr(5, first - 5), &size))
            return false;
        std::string digest = line.substr(first + 1, second - first - 1), name = line.substr(second + 1);
        if (digest.size() != 64 || digest.find_first_not_of("0123456789abcdef") != std::string::npos || !plain(name))
            return false;
        read.replaced.push_back({utf8_to_utf16(name), size, digest});
    }
    *previous = read;
    return true;
}

bool kept_previous_version(const ApplyPlaces& places, PreviousVersion* previous) {
    return read_previous_version(read_whole_file(previous_folder(places) + L"\\manifest.txt"), previous);
}

ApplyOutcome apply_package(const ApplyPlaces& places, const std::vector<ZipItem>& items, const ReadAt& read_at,
                           const std::string& version, const ApplyLog& log) {
    ApplyOutcome outcome;
    std::vector<std::pair<std::wstring, const ZipItem*>> files = package_files(items);
    // Laying renames the running exe to this name, and undo() renames it back from there. A
    // package file with the same name would collide with that, so the package is refused before
    // anything is unpacked.
    std::wstring exe_old = places.exe + L".old";
    for (const auto& file : files)
        if (same_path(places.port + L"\\" + file.first, exe_old)) {
            outcome.failure = "The package holds " + utf16_to_utf8(file.first) +
                              ", the name of the running launcher's backup: nothing was unpacked.";
            return outcome;
        }
    log("Unpacking the update...");
    std::wstring unpacked = unpacked_folder(places);
    delete_folder_tree(unpacked);
    create_folder(places.port + L"\\build");
    create_folder(places.port + L"\\build\\update");
    create_folder(unpacked);
    // The folders first (one thread), then every file unpacked and every
    // file it replaces hashed for the kept version's manifest, spread over
    // the processor's cores: each is a job of its own.
    for (const auto& file : files)
        make_folders_below(unpacked, folder_part(file.first), nullptr);
    // One char per file, not vector<bool>: that packs its flags into shared words, and threads
    // setting neighbouring flags would race.
    std::vector<char> unpacked_whole(files.size(), 0);
    std::vector<KeptFile> before(files.size());
    std::vector<char> hashed(files.size(), 0);
    // Two jobs per file: job 6 unpacks files[3], job 7 hashes the port file it will replace.
    // `read_at` is therefore called from several threads at once and must allow it.
    for_each_in_parallel(2 * files.size(), [&](size_t job) {
        size_t i = job / 2;
        if (job % 2 == 0) {
            unpacked_whole[i] = unpack_to(*files[i].second, read_at, unpacked + L"\\" + files[i].first);
        } else {
            std::wstring there = places.port + L"\\" + files[i].first;
            // Stays 0 for a file the port does not have yet as well as for one that could not be
            // read; the manifest loop below tells the two apart by had_one.
            hashed[i] = !folder_exists(there) && file_digest(there, &before[i].size, &before[i].sha256);
        }
    });
    // Nothing in the port has been replaced at this point, so dropping the unpacked folder is the
    // whole cleanup.
    for (size_t i = 0; i < files.size(); ++i)
        if (!unpacked_whole[i]) {
            delete_folder_tree(unpacked);
            outcome.failure = "Unpacking the update failed: " + utf16_to_utf8(files[i].first) +
                              " could not be unpacked (is the disk full?); nothing was changed.";
            return outcome;
        }
    log("Copying the new files...");
    // The files replaced go to a new kept version, which takes the old one's
    // place only once the whole apply has succeeded.
    std::wstring staged = previous_folder(places) + L".new";
    delete_folder_tree(staged);
    create_folder(staged);
    Laying laying{places, staged + L"\\files", {}, {}, 0};
    create_folder(laying.aside);
    std::string failure;
    for (const auto& file : files)
        if (!laying.lay(file.first, unpacked + L"\\" + file.first, &failure)) {
            // The undo must come before the deletes: the port's old files now lie below `staged`
            // and would be lost with it.
            laying.undo();
            delete_folder_tree(staged);
            delete_folder_tree(unpacked);
            outcome.failure = "Copying failed: " + failure + "; every file was put back as it was.";
            return outcome;
        }
    PreviousVersion previous;
    // Going back later announces this text as the version it returns to, so the caller must pass
    // the version being replaced, not the new one.
    previous.version = version;
    // done[i] belongs to files[i], since lay() added one step per file in the same order and a
    // failure has already returned. That is why hashed[i] and before[i] can be used here.
    for (size_t i = 0; i < laying.done.size(); ++i) {
        const Laid& step = laying.done[i];
        if (!step.had_one) {
            // Nothing was there to keep; the manifest notes the path so that going back removes
            // the file.
            previous.added.push_back(step.relative);
            continue;
        }
        KeptFile kept{step.relative, 0, ""};
        // Hashed while the package was unpacked (moved aside since, the same
        // bytes); read back only when that could not be done.
        if (hashed[i]) {
            kept.size = before[i].size;
            kept.sha256 = before[i].sha256;
        } else if (!file_digest(laying.kept(step.relative), &kept.size, &kept.sha256)) {
            laying.undo();
            delete_folder_tree(staged);
            delete_folder_tree(unpacked);
            outcome.failure = "Copying failed: the kept " + utf16_to_utf8(step.relative) +
                              " could not be read back; every file was put back as it was.";
            return outcome;
        }
        previous.replaced.push_back(kept);
    }
    // The manifest is what makes the folder usable as a kept version, so failing to write it
    // undoes the whole apply, although every file is already in place.
    if (!write_file_replacing(staged + L"\\manifest.txt", previous_version_text(previous))) {
        laying.undo();
        delete_folder_tree(staged);
        delete_folder_tree(unpacked);
        outcome.failure = "Copying failed: build\\update\\previous could not be written; every file was put back as it was.";
        return outcome;
    }
    // Only the one previous version is kept.
    delete_folder_tree(previous_folder(places));
    // By now `staged` holds both the files and their manifest, so the kept version appears under
    // its final name complete.
    rename_folder(staged, previous_folder(places));
    delete_folder_tree(unpacked);
    log("Updated.");
    outcome.done = true;
    return outcome;
}

ApplyOutcome go_back_to_previous(const ApplyPlaces& places, const ApplyLog& log) {
    ApplyOutcome outcome;
    PreviousVersion previous;
    // A manifest that does not parse is treated like a missing one.
    if (!kept_previous_version(places, &previous)) {
        outcome.failure = "No previous version is kept (build\\update\\previous).";
        return outcome;
    }
    std::wstring kept_files = previous_folder(places) + L"\\files";
    // Every kept file as its manifest says before the first is laid back.
    for (const KeptFile& file : previous.replaced) {
        uint64_t size = 0;
        std::string digest;
        if (!file_digest(kept_files + L"\\" + file.relative, &size, &digest) || size != file.size ||
            digest != file.sha256) {
            outcome.failure = "The kept " + utf16_to_utf8(file.relative) +
                              " differs from its manifest: nothing was changed.";
            return outcome;
        }
    }
    log("Going back to " + visible_text(previous.version) + "...");
    // The files of the version going away are set aside until the end.
    std::wstring aside = places.port + L"\\build\\update\\going away";
    delete_folder_tree(aside);
    create_folder(aside);
    Laying laying{places, aside, {}, {}, 0};
    std::string failure;
    // Moved back (not copied) into place: an undo moves them back again.
    std::vector<std::wstring> moved_back;
    bool ok = true;
    for (const KeptFile& file : previous.replaced) {
        // The kept exe is a copy of its own: moved into place like the others.
        if (!laying.lay(file.relative, kept_files + L"\\" + file.relative, &failure)) {
            ok = false;
            break;
        }
        // Holds only files that lay() finished; the failure path must not look for kept files in
        // targets that were never filled.
        moved_back.push_back(file.relative);
    }
    // A file the update added but that has since disappeared is passed over: it is already gone,
    // which is no reason to fail.
    for (size_t i = 0; ok && i < previous.added.size(); ++i)
        if (path_exists(laying.in_port(previous.added[i])) && !laying.lay(previous.added[i], L"", &failure))
            ok = false;
    if (!ok) {
        // The kept files the undo took out of place go back to the kept version.
        for (const std::wstring& relative : moved_back) {
            std::wstring target = laying.in_port(relative);
            make_folders_below(kept_files, folder_part(relative), nullptr);
            if (same_path(target, places.exe))  // the undo deletes it: a copy stays kept
                write_file_replacing(kept_files + L"\\" + relative, read_whole_file(target));
            else
                move_file_replacing(target, kept_files + L"\\" + relative);
        }
        // This has to follow the loop above. undo() deletes what stands at each target, and until
        // the loop has run that may be the sole copy of a kept file. `aside` is deleted last
        // because undo() takes the newer version's files from it.
        laying.undo();
        delete_folder_tree(aside);
        outcome.failure = "Going back failed: " + failure + "; every file was put back as it was.";
        return outcome;
    }
    // The folders the update made for its files go with them, once empty.
    std::vector<std::wstring> folders;
    // Collects the parents of each added file: "data\new\a.txt" gives "data\new", then "data".
    // Folders shared by several files are listed more than once, which does no harm.
    for (const std::wstring& added : previous.added)
        for (std::wstring folder = folder_part(added); !folder.empty(); folder = folder_part(folder))
            folders.push_back(folder);
    // A folder's path is longer than its parent's, so sorting by length is enough: "data\new" (8)
    // is removed before "data" (4) is tested, which may be empty by then.
    std::sort(folders.begin(), folders.end(), [](const std::wstring& a, const std::wstring& b) {
        return a.size() > b.size();  // the deepest first
    });
    for (const std::wstring& folder : folders)
        if (folder_is_empty(laying.in_port(folder)))
            delete_folder_tree(laying.in_port(folder));
    delete_folder_tree(aside);
    // The kept files have been moved out, so the kept version is used up: a second call finds no
    // manifest and changes nothing until another update has been applied.
    delete_folder_tree(previous_folder(places));
    log("Went back to " + visible_text(previous.version) + ".");
    outcome.done = true;
    return outcome;
}
