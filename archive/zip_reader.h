// The launcher's one zip reader: what it checks of an archive before a byte
// of it is used, and the unpacking of what it checked. A release package and
// an export of the saves are both read by it, so what was checked is what is
// unpacked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads `count` bytes at `offset` of the archive; false when it cannot.
using ReadAt = std::function<bool(uint64_t offset, size_t count, std::string* bytes)>;

// One entry as checked.
struct ZipItem {
    std::vector<std::vector<uint32_t>> parts;  // the name cut at "/" and "\"
    std::string path;                          // UTF-8, "/" between the parts
    bool folder = false;
    uint64_t size = 0;  // unpacked
    // Where the data lies and what it must unpack to.
    uint32_t method = 0, crc = 0, packed = 0, flags = 0;
    uint64_t data = 0;
};

// An archive that every zip reader reads the same way and that unpacks as
// written:
// - The archive: one end record with nothing but zeros after its comment,
//   one disk, no Zip64 field, a directory its entries fill exactly and that
//   ends where the end record starts.
// - Each entry: stored or deflate, not encrypted or patched, only known extra
//   fields (no Unicode Path field), no Unix link or device, a folder with no
//   data, a local header that says what the directory says, its data
//   overlapping no other and before the directory, its data unpacking to the
//   size and CRC the directory gives; 2 GiB unpacked in all.
// - Each name: UTF-8 when flagged so, plain ASCII otherwise; every part
//   plain (no white space at either end, no control character, no part
//   Windows or PowerShell would turn into "." or ".." or a device); no two
//   names one file on NTFS (letter case, "\" for "/"), no file named as a
//   folder, no name that could be another's short name.
// `refused` gets why in words where the check can say it (else it stays empty).
bool read_checked_zip(uint64_t file_size, const ReadAt& read_at, std::vector<ZipItem>* items,
                      std::string* refused = nullptr);

// Hands the item's unpacked bytes to `take`, a piece at a time, checking
// them again as they come (size and CRC): false when `take` refuses a piece
// or the data is not what was checked (the file changed since).
using TakeBytes = std::function<bool(const unsigned char* bytes, size_t count)>;
bool unpack_zip_item(const ZipItem& item, const ReadAt& read_at, const TakeBytes& take);
