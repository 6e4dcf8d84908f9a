// Plain zips that any tool opens (Explorer, 7-Zip, unzip, python) and that
// the launcher's own reader accepts: stored (the saves it holds are a few
// MB at most, and zlib's deflate would add 32 KB to an exe kept within its
// size), names in UTF-8 and flagged so, sizes in the local headers, no extra
// fields, no Zip64 (each file and the whole under 4 GiB).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipInput {
    std::string path;   // UTF-8, "/" between folders
    std::string bytes;
};
// The archive's bytes; empty when it cannot be one (no files, a file past
// 4 GiB, more than 65,535 of them). `when`: the entries' time, seconds since
// 1970 (as local time in the zip's MS-DOS fields, which have no zone).
std::string zip_archive(const std::vector<ZipInput>& files, int64_t when);
