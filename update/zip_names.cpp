#include "update/zip_names.h"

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

bool is_dotnet_white_space(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

uint32_t upper(uint32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c == 0x3C2)
        return 0x3A3;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c >= 0xFF41 && c <= 0xFF5A)
        return c - 0x20;
    // Latin Extended-A and the Cyrillic supplement: capital, small in pairs.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x481) ||
        (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return c & ~1u;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE))
        return (c & 1u) ? c : c - 1;
    return c;
}

bool is_control(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The part's name before its first dot, without the blanks before that dot,
// in upper case: what Windows compares with the device names.
std::vector<uint32_t> device_base(const std::vector<uint32_t>& part) {
    std::vector<uint32_t> base;
    for (uint32_t c : part) {
        if (c == '.')
            break;
        base.push_back(upper(c));
    }
    while (!base.empty() && (base.back() == ' ' || is_dotnet_white_space(base.back())))
        base.pop_back();
    return base;
}

bool is_device(const std::vector<uint32_t>& part) {
    std::vector<uint32_t> base = device_base(part);
    auto is = [&](const char* name) {
        std::vector<uint32_t> wanted(name, name + std::char_traits<char>::length(name));
        return base == wanted;
    };
    for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (is(name))
            return true;
    if (base.size() != 4)
        return false;
    bool com = base[0] == 'C' && base[1] == 'O' && base[2] == 'M';
    bool lpt = base[0] == 'L' && base[1] == 'P' && base[2] == 'T';
    uint32_t digit = base[3];
    return (com || lpt) && ((digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3);
}

}  // namespace

bool zip_part_is_plain(const std::vector<uint32_t>& part) {
    if (part.empty() || is_dotnet_white_space(part.front()) || is_dotnet_white_space(part.back()))
        return false;
    bool only_dots = true;
    for (uint32_t c : part) {
        if (is_control(c) || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*' || c == ':')
            return false;
        only_dots &= c == '.';
    }
    if (only_dots || part.back() == '.')
        return false;
    return !is_device(part);
}

std::string zip_name_key(const std::vector<uint32_t>& name) {
    // Four bytes a code point: the key is only compared, never shown.
    std::string key;
    for (uint32_t c : name) {
        c = c == '\\' ? '/' : upper(c);
        for (int shift = 24; shift >= 0; shift -= 8)
            key += (char)((c >> shift) & 0xFF);
    }
    return key;
}
