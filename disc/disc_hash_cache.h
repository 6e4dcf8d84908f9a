// The disc checks already made, kept in saves\disc_checks.txt so the same
// image is hashed once: each image by its full path, size and last-write
// time, with the hashes made of it. A changed file no longer matches its
// record and is hashed again. Tab-separated UTF-8 lines:
//   image <path> <size> <time> <sha1 or ->
//   file <path inside the disc> <sha1>      (the image's listed files, after it)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disc/disc_verdict.h"

struct CachedImage {
    std::string path;  // UTF-8
    uint64_t size = 0;
    int64_t modified = 0;
    ImageHashes hashes;
};

std::vector<CachedImage> parse_disc_cache(const std::string& text);
std::string disc_cache_text(const std::vector<CachedImage>& images);
// The record of this very file (same path, size and time), or null.
const CachedImage* find_cached(const std::vector<CachedImage>& images, const std::string& path, uint64_t size,
                               int64_t modified);
// Puts the record first, replacing the old one of that path; at most `keep` are kept.
void remember_image(std::vector<CachedImage>* images, const CachedImage& image, size_t keep = 32);
