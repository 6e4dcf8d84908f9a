// What the launcher checks of a downloaded package before anything of it is
// unpacked or run: the length, the digest and the zip's names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The downloaded file against what the host promised: Content-Length (0: not
// sent), the asset's size (-1: unknown) and its SHA-256 (empty: none given).
bool package_matches(int64_t length, int64_t content_length, int64_t asset_size, const std::string& expected_sha256,
                     const std::string& actual_sha256);

// Reads `count` bytes at `offset` of the package; false when it cannot.
using ReadAt = std::function<bool(uint64_t offset, size_t count, std::string* bytes)>;
// What the check found of a release zip: how many files the one top-level
// folder holds (the apply script finds exactly that many unpacked).
struct ReleaseZipFacts {
    uint32_t file_count = 0;
    std::string refused;  // why, where the check can say it in words (else empty)
};
// A release zip: one that every zip reader reads the same way and unpacks
// into the port as written.
// - The archive: one end record with nothing but zeros after its comment,
//   one disk, no Zip64 field, a directory its entries fill exactly and that
//   ends where the end record starts.
// - Each entry: stored or deflate, not encrypted or patched, only known extra
//   fields (no Unicode Path field), no Unix link or device, a folder with no
//   data, a local header that says what the directory says, its data
//   overlapping no other and before the directory; 2 GiB unpacked in all.
// - Each name: UTF-8 when flagged so, plain ASCII otherwise; every part
//   plain (no white space at either end, no control character, no part
//   Windows or PowerShell would turn into "." or ".." or a device); no two
//   names one file on NTFS (letter case, "\" for "/"), no file named as a
//   folder.
// - Exactly one top-level folder (files beside it are ignored), holding
//   setup/setup.ps1 and nothing under saves/ (the player's files).
bool is_release_zip(uint64_t file_size, const ReadAt& read_at, ReleaseZipFacts* facts = nullptr);
