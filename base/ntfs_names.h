// Names as NTFS compares them: two names with one key are one file on
// Windows. Shared by the disc check (a disc's file table) and the update's
// zip check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// UTF-8 to code points; false for anything but well-formed UTF-8 (overlong
// forms, surrogates and values past U+10FFFF included).
bool decode_utf8(const std::string& bytes, std::vector<uint32_t>* code_points);

// A letter as NTFS upper-cases it when it compares names: the table Windows 7
// and later write to a new volume (base/ntfs_upcase_table.inc, made by
// scripts/make_ntfs_upcase.py).
uint32_t ntfs_upper(uint32_t c);

// A '/' or '\' separated path as Windows opens it: each part without the
// dots and blanks Windows drops from its end, upper-cased as NTFS compares.
// "stage/A.arc", "STAGE/a.arc." and "Stage /a.ARC" have one key. A name
// that is not UTF-8 is read byte by byte.
std::string ntfs_path_key(const std::string& path);
