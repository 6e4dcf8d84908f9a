// The structure of a GameCube disc image, read without hashing it: the boot
// header (disc number, revision, where the boot program and the file table
// are), the apploader, the boot program's sections and the file table with
// every file's place. From it comes the largest offset anything on the disc
// refers to, so an image that ends before it is known to be cut short.
// Pure over a read function; a few small reads, the file table the largest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// `count` bytes at `offset`, fewer where the file ends; false on a read error.
using ReadAt = std::function<bool(uint64_t offset, size_t count, std::string* bytes)>;

const uint64_t full_disc_size = 1459978240;  // a GameCube disc, every byte
const uint32_t boot_header_size = 0x440;     // the disc header and the boot header after it

struct DiscFile {
    std::string path;  // as in the disc's file system: "files/stage/a.arc", '/' separated
    uint64_t offset = 0;
    uint64_t size = 0;
};

struct DiscLayout {
    bool read_failed = false;  // the file could not be read
    bool sound = false;        // header and file table make sense (and are whole)
    std::string damage;        // what does not, when the structure is unsound and not merely cut short
    int disc_number = 0;       // 0 for the first disc
    int revision = 0;
    uint64_t reach = 0;        // the largest offset that anything refers to
    std::vector<DiscFile> files;
    // The system data as players' tools extract it: "sys/boot.bin",
    // "sys/bi2.bin", "sys/apploader.img" and "sys/main.dol" (the boot program
    // the recompilation is built from), each where it is whole.
    std::vector<DiscFile> system_files;
};

// A file table with two entries that are one file on Windows (letter case, a
// trailing dot or blank, a folder of two names) is damaged.
DiscLayout read_disc_layout(const ReadAt& read);
