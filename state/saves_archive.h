// Moving the saves between machines: "Export saves..." writes one ordinary
// zip of saves\ with the backup manifest; "Import saves..." reads such a zip
// with the reader that checks release packages, backs up the saves in place
// and puts the imported ones there.
//
// The zip holds manifest.txt (as a backup's) and the files under saves/, so
// unpacked by hand into a port folder it gives the same saves\.
#pragma once

#include <cstdint>
#include <string>

struct SavesMove {
    bool done = false;
    std::string line;   // what happened, for the page and the log
    std::wstring path;  // the zip written (export)
};

// "Zarvel Brimlet saves 2027-01-03 0215.zip" (UTC).
std::wstring saves_export_name(int64_t now);
// The zip of saves\ in `folder` under saves_export_name (" (2)" and on when
// taken), written whole or not at all.
SavesMove export_saves(const std::wstring& saves_folder, const std::wstring& folder,
                       const std::string& launcher_version, int64_t now);

// Largest export the import reads (the zip and its files unpacked).
const uint64_t saves_import_limit = 256ull << 20;
// Checks the zip whole before anything is written: a plain zip by the
// release package's rules (names, sizes, CRCs), only manifest.txt and files
// under saves/, every file as the manifest says (size, SHA-256) and every
// listed one there. Then the saves in place are backed up ("before an
// import") and each imported file is written whole.
SavesMove import_saves(const std::wstring& zip_path, const std::wstring& saves_folder, const std::wstring& backups,
                       const std::string& launcher_version, int64_t now);
