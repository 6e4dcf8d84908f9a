/*
 * Builds a whole zip archive in memory from a list of paths and bytes, storing the data
 * uncompressed. One pass over the input grows two strings side by side: local headers with their
 * data, and the matching directory records. The directory is then appended and the end record
 * closes the archive. Input that breaks a size or count limit gives an empty string, never a
 * partial archive.
 */
#include "archive/zip_writer.h"

#include <ctime>

#include <zlib.h>  // crc32

#include "base/calendar.h"

namespace {

// Low byte first, whatever the machine's byte order; bits above 16 are dropped, so callers check
// ranges beforehand.
void put16(std::string* out, uint32_t value) {
    out->push_back((char)(value & 0xFF));
    out->push_back((char)((value >> 8) & 0xFF));
}

void put32(std::string* out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// MS-DOS time and date fields: 2-second steps, years from 1980.
void dos_time(int64_t when, uint32_t* time, uint32_t* date) {
    std::tm local = local_fields(when);
    // tm_year counts from 1900, so 80 is 1980; an earlier year would go negative in the 7-bit year
    // field.
    if (local.tm_year < 80) {
        *time = 0;
        *date = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
        return;
    }
    *time = (uint32_t)(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    *date = (uint32_t)((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

}  // namespace

std::string zip_archive(const std::vector<ZipInput>& files, int64_t when) {
    if (files.empty() || files.size() > 0xFFFF)
        return "";
    uint32_t time = 0, date = 0;
    dos_time(when, &time, &date);
    const uint32_t utf8_names = 1u << 11;
    std::string archive, directory;
    for (const ZipInput& file : files) {
        // Also keeps the casts to uInt and uint32_t below from cutting the size.
        if (file.bytes.size() >= 0xFFFFFFFFull || file.path.empty() || file.path.size() > 0xFFFF)
            return "";
        uint32_t crc = (uint32_t)crc32(crc32(0L, Z_NULL, 0), (const Bytef*)file.bytes.data(), (uInt)file.bytes.size());
        const std::string& packed = file.bytes;
        const uint32_t method = 0;  // stored
        // Taken before the header is appended, as the directory must point at the header: after a
        // first file "a.txt" of 3 bytes, the second starts at 30 + 5 + 3 = 38.
        uint64_t offset = archive.size();
        if (offset + 30 + file.path.size() + packed.size() >= 0xFFFFFFFFull)
            return "";
        // The local header, then the data.
        put32(&archive, 0x04034b50);
        put16(&archive, 20);  // version needed: 2.0
        // Set for each name, so paths must come in as UTF-8.
        put16(&archive, utf8_names);
        put16(&archive, method);
        put16(&archive, time);
        put16(&archive, date);
        put32(&archive, crc);
        put32(&archive, (uint32_t)packed.size());
        put32(&archive, (uint32_t)file.bytes.size());
        put16(&archive, (uint32_t)file.path.size());
        put16(&archive, 0);
        archive += file.path;
        archive += packed;
        // Its record in the directory.
        put32(&directory, 0x02014b50);
        put16(&directory, 20);  // made by: MS-DOS, 2.0
        put16(&directory, 20);
        put16(&directory, utf8_names);
        put16(&directory, method);
        put16(&directory, time);
        put16(&directory, date);
        put32(&directory, crc);
        put32(&directory, (uint32_t)packed.size());
        put32(&directory, (uint32_t)file.bytes.size());
        put16(&directory, (uint32_t)file.path.size());
        put16(&directory, 0);  // extra
        put16(&directory, 0);  // comment
        put16(&directory, 0);  // disk
        put16(&directory, 0);  // internal attributes
        put32(&directory, 0);  // external attributes: a plain file
        put32(&directory, (uint32_t)offset);
        directory += file.path;
    }
    if ((uint64_t)archive.size() + directory.size() >= 0xFFFFFFFFull)
        return "";
    // Must be read before the directory is appended, while the size is still where the directory
    // starts.
    uint32_t directory_offset = (uint32_t)archive.size();
    archive += directory;
    put32(&archive, 0x06054b50);
    put16(&archive, 0);
    put16(&archive, 0);
    put16(&archive, (uint32_t)files.size());
    put16(&archive, (uint32_t)files.size());
    put32(&archive, (uint32_t)directory.size());
    put32(&archive, directory_offset);
    put16(&archive, 0);
    return archive;
}
