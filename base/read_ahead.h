// A range of a file read on a thread of its own a few pieces ahead of the
// thread using it, so that a slow disk is read while the user works. The
// reader only brings each piece into the system's file cache; the user's
// thread reads the piece again from there (a copy in memory, a few percent of
// a hash's time). The reader starts only once a read of the user's was slow
// (the disk, not the cache): under Wine any other thread's reads slowed the
// hash of a cached image by a quarter (0.93 s against 0.71 s for 1.46 GB,
// handing over the reader's own copy 0.85 s), and a cached image is read
// faster than it is hashed anyway.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

enum class ReadAheadEnd { whole, read_failed, stopped };

// Hands [offset, offset + count) of the file at `path` to `use` in pieces of
// at most `piece` bytes, in order; `use` returns false to stop (the reads
// stop too). A piece that cannot be read whole ends it as read_failed. A
// read slower than `slow_read_seconds_per_mib` a MiB came from the disk (the
// default: 1 GB/s, where the system's cache gives 5-15 GB/s under Wine);
// tests give 0 to have the reader at once.
ReadAheadEnd read_ahead(const std::wstring& path, uint64_t offset, uint64_t count, size_t piece,
                        const std::function<bool(const char* bytes, size_t count)>& use,
                        double slow_read_seconds_per_mib = 0.001);
