// The launcher's own apply of a checked release package: unpacked by the
// reader that checked it into build\update\unpacked, then laid over the port
// folder file by file, each moved into place whole. What it replaces is kept
// in build\update\previous\ with a manifest, so that any failure on the way
// puts the folder back as it was, and "Go back" can later lay the previous
// version back. The running exe is renamed out of the way first (its path
// followed by ".old", deleted at the next start).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/zip_reader.h"

struct KeptFile {
    std::wstring relative;  // below the port folder, "\" between folders
    uint64_t size = 0;
    std::string sha256;
};
// build\update\previous\manifest.txt: the version the kept files belonged to,
// each kept file, and the files the update added (which going back removes).
struct PreviousVersion {
    std::string version;
    std::vector<KeptFile> replaced;
    std::vector<std::wstring> added;
};
std::string previous_version_text(const PreviousVersion& previous);
bool read_previous_version(const std::string& text, PreviousVersion* previous);

struct ApplyPlaces {
    std::wstring port;  // the port folder
    std::wstring exe;   // the running launcher's path, inside it
};
std::wstring unpacked_folder(const ApplyPlaces& places);
std::wstring previous_folder(const ApplyPlaces& places);
// The kept version, when an apply left one (else false).
bool kept_previous_version(const ApplyPlaces& places, PreviousVersion* previous);

struct ApplyOutcome {
    bool done = false;
    std::string failure;  // what failed, in words, when not done
};
using ApplyLog = std::function<void(const std::string& line)>;
// Runs job(0) .. job(count - 1) on up to 8 threads (the calling one too);
// returns when all have ended.
void for_each_in_parallel(size_t count, const std::function<void(size_t)>& job);
// Tests: the N-th file put in place fails as a write refused would (0: none).
void fail_apply_at_write(int n);

// The files of the package's one top folder (the release rules checked it),
// laid over the port folder; `version`: the one being replaced. Refused
// before anything is unpacked: an entry named as the running exe's backup.
ApplyOutcome apply_package(const ApplyPlaces& places, const std::vector<ZipItem>& items, const ReadAt& read_at,
                           const std::string& version, const ApplyLog& log);
// Lays the kept version back byte for byte (each kept file checked against
// the manifest first) and removes the files its update added; all or
// nothing, as an apply. The kept version is used up.
ApplyOutcome go_back_to_previous(const ApplyPlaces& places, const ApplyLog& log);
