// Zip archives built in memory for the package tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

// One entry as written, with what a crafted archive may change.
struct ZipSpec {
    std::string name;
    std::string data = "x";  // a folder entry ("/" at the end) gets none unless set
    int flags = -1;          // -1: the UTF-8 flag exactly when the name is not ASCII
    uint16_t method = 0;
    std::string extra;       // the same in the local header and the directory
    uint16_t made_by = 20;   // the host in the high byte (3: Unix)
    uint32_t external = 0;   // external attributes (Unix mode in the high half)
    uint16_t needed = 20;    // version needed to extract
    std::string comment;     // the directory entry's comment
};

// `data` as one raw deflate stream.
inline std::string zip_deflate(const std::string& data) {
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, (uLong)data.size()), '\0');
    stream.next_in = (Bytef*)data.data();
    stream.avail_in = (uInt)data.size();
    stream.next_out = (Bytef*)&packed[0];
    stream.avail_out = (uInt)packed.size();
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

inline uint32_t zip_crc(const std::string& data) {
    return (uint32_t)crc32(crc32(0L, Z_NULL, 0), (const Bytef*)data.data(), (uInt)data.size());
}

inline std::string zip_u16(uint32_t v) { return std::string{(char)(v & 255), (char)(v >> 8)}; }
inline std::string zip_u32(uint32_t v) { return zip_u16(v & 0xFFFF) + zip_u16(v >> 16); }

// The local part and the directory of a zip; make_zip joins them. Sizes and
// CRC are the data's, deflated when the method says so.
struct ZipParts {
    std::string local, central;
    std::vector<uint32_t> offsets;  // of each local header
    std::string end_record() const {
        uint32_t count = (uint32_t)offsets.size();
        return zip_u32(0x06054b50) + zip_u16(0) + zip_u16(0) + zip_u16(count) + zip_u16(count) +
               zip_u32((uint32_t)central.size()) + zip_u32((uint32_t)local.size()) + zip_u16(0);
    }
    std::string whole() const { return local + central + end_record(); }
};

inline ZipParts make_zip_parts(const std::vector<ZipSpec>& specs) {
    ZipParts parts;
    for (ZipSpec spec : specs) {
        bool folder = !spec.name.empty() && (spec.name.back() == '/' || spec.name.back() == '\\');
        if (folder && spec.data == "x")
            spec.data.clear();
        bool ascii = true;
        for (char c : spec.name)
            ascii &= (unsigned char)c < 0x80;
        uint32_t flags = spec.flags >= 0 ? (uint32_t)spec.flags : ascii ? 0u : 0x800u;
        std::string packed = spec.method == 8 ? zip_deflate(spec.data) : spec.data;
        uint32_t size = (uint32_t)spec.data.size(), packed_size = (uint32_t)packed.size();
        const uint32_t crc = zip_crc(spec.data);
        parts.offsets.push_back((uint32_t)parts.local.size());
        parts.local += zip_u32(0x04034b50) + zip_u16(spec.needed) + zip_u16(flags) + zip_u16(spec.method) +
                       zip_u32(0) + zip_u32(crc) + zip_u32(packed_size) + zip_u32(size) +
                       zip_u16((uint32_t)spec.name.size()) + zip_u16((uint32_t)spec.extra.size()) + spec.name +
                       spec.extra + packed;
        parts.central += zip_u32(0x02014b50) + zip_u16(spec.made_by) + zip_u16(spec.needed) + zip_u16(flags) +
                         zip_u16(spec.method) + zip_u32(0) + zip_u32(crc) + zip_u32(packed_size) + zip_u32(size) +
                         zip_u16((uint32_t)spec.name.size()) + zip_u16((uint32_t)spec.extra.size()) +
                         zip_u16((uint32_t)spec.comment.size()) + zip_u16(0) + zip_u16(0) + zip_u32(spec.external) +
                         zip_u32(parts.offsets.back()) + spec.name + spec.extra + spec.comment;
    }
    return parts;
}

inline std::string make_zip_of(const std::vector<ZipSpec>& specs) { return make_zip_parts(specs).whole(); }

// A stored zip of the given entries, built here so each case shows its names.
inline std::string make_zip(const std::vector<std::string>& names) {
    std::vector<ZipSpec> specs;
    for (const std::string& name : names)
        specs.push_back({name});
    return make_zip_of(specs);
}
