#include "base/ntfs_names.h"

#include <cstdio>

bool decode_utf8(const std::string& bytes, std::vector<uint32_t>* code_points) {
    code_points->clear();
    for (size_t i = 0; i < bytes.size();) {
        uint8_t b = (uint8_t)bytes[i];
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + (size_t)extra >= bytes.size())
            return false;
        uint32_t c = extra == 0 ? b : (uint32_t)(b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            uint8_t next = (uint8_t)bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        static const uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
        if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        code_points->push_back(c);
        i += extra + 1;
    }
    return true;
}

namespace {

struct UpcaseRun {
    uint16_t first, last, step;
    int32_t delta;
};
const UpcaseRun upcase_runs[] = {
#include "base/ntfs_upcase_table.inc"
};

}  // namespace

uint32_t ntfs_upper(uint32_t c) {
    if (c > 0xFFFF)
        return c;  // NTFS compares UTF-16 units: surrogates stay as they are
    // The last run starting at or before c.
    size_t low = 0, high = sizeof(upcase_runs) / sizeof(upcase_runs[0]);
    while (low < high) {
        size_t middle = (low + high) / 2;
        if (upcase_runs[middle].first <= c)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return c;
    const UpcaseRun& run = upcase_runs[low - 1];
    if (c > run.last || (c - run.first) % run.step != 0)
        return c;
    return (uint32_t)((int32_t)c + run.delta);
}

std::string ntfs_path_key(const std::string& path) {
    std::vector<uint32_t> points;
    if (!decode_utf8(path, &points))
        points.assign((const unsigned char*)path.data(), (const unsigned char*)path.data() + path.size());
    std::string key;
    size_t part_start = 0;
    auto end_part = [&] {
        // Windows drops trailing dots and blanks from every part it opens.
        while (key.size() > part_start && (key.back() == '.' || key.back() == ' '))
            key.pop_back();
    };
    for (uint32_t c : points) {
        if (c == '/' || c == '\\') {
            end_part();
            key += '/';
            part_start = key.size();
            continue;
        }
        uint32_t upper = ntfs_upper(c);
        if (upper < 0x80) {
            key += (char)upper;
        } else {
            // Past ASCII the key is only compared: a byte no ASCII letter is,
            // then six hex digits (never a dot or blank that end_part drops).
            char hex[8];
            snprintf(hex, sizeof hex, "%06X", (unsigned)upper);
            key += '\xFF';
            key += hex;
        }
    }
    end_part();
    return key;
}
