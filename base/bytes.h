// Numbers read out of file bytes (disc headers, zip records). A read that
// would pass the end of the bytes gives 0, so a short record never reads
// past its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline uint32_t le16(const std::string& bytes, size_t at) {
    if (at > bytes.size() || bytes.size() - at < 2)
        return 0;
    return (uint32_t)(uint8_t)bytes[at] | (uint32_t)(uint8_t)bytes[at + 1] << 8;
}

inline uint32_t le32(const std::string& bytes, size_t at) {
    if (at > bytes.size() || bytes.size() - at < 4)
        return 0;
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

inline uint32_t be32(const std::string& bytes, size_t at) {
    if (at > bytes.size() || bytes.size() - at < 4)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
