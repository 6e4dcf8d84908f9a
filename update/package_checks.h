// What the launcher checks of a downloaded package before anything of it is
// unpacked or run: the length, the digest and the zip's names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/zip_reader.h"

// The downloaded file against what the host promised: Content-Length (0: not
// sent), the asset's size (-1: unknown) and its SHA-256 (empty: none given).
bool package_matches(int64_t length, int64_t content_length, int64_t asset_size, const std::string& expected_sha256,
                     const std::string& actual_sha256);

// What the check found of a release zip: how many files the one top-level
// folder holds (the apply script finds exactly that many unpacked).
struct ReleaseZipFacts {
    uint32_t file_count = 0;
    std::string refused;  // why, where the check can say it in words (else empty)
    std::vector<ZipItem> items;  // every entry as checked, for the apply
};
// A release zip: one that read_checked_zip reads (see its rules), with
// exactly one top-level folder (files beside it are ignored) holding
// setup/setup.ps1 and nothing under saves/ (the player's files).
bool is_release_zip(uint64_t file_size, const ReadAt& read_at, ReleaseZipFacts* facts = nullptr);
