#include "archive/zip_names.h"

#include "base/ntfs_names.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_set>

bool is_dotnet_white_space(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {


bool is_control(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The part's name before its first dot, without the blanks before that dot,
// in upper case: what Windows compares with the device names.
std::vector<uint32_t> device_base(const std::vector<uint32_t>& part) {
    std::vector<uint32_t> base;
    for (uint32_t c : part) {
        if (c == '.')
            break;
        base.push_back(ntfs_upper(c));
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


size_t utf16_length(const std::vector<uint32_t>& text) {
    size_t units = 0;
    for (uint32_t c : text)
        units += c > 0xFFFF ? 2 : 1;
    return units;
}

bool zip_part_is_plain(const std::vector<uint32_t>& part) {
    if (part.empty() || utf16_length(part) > 255)
        return false;  // NTFS holds at most 255 UTF-16 units a name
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
        c = c == '\\' ? '/' : ntfs_upper(c);
        for (int shift = 24; shift >= 0; shift -= 8)
            key += (char)((c >> shift) & 0xFF);
    }
    return key;
}

namespace {

bool is_ascii_digit(uint32_t c) { return c >= '0' && c <= '9'; }

// What FAT's short names allow besides letters and digits.
bool short_name_character(uint32_t c) {
    return c > 0x20 && c < 0x7F && std::string("\"*+,./:;<=>?[\\]|").find((char)c) == std::string::npos;
}

// A name already in 8.3 form: Windows gives it no other short name.
bool is_short_form(const std::vector<uint32_t>& name) {
    size_t dot = name.size();
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '.') {
            if (dot != name.size())
                return false;
            dot = i;
        } else if (!short_name_character(name[i])) {
            return false;
        }
    }
    size_t extension = dot == name.size() ? 0 : name.size() - dot - 1;
    return dot >= 1 && dot <= 8 && extension <= 3;
}

// The base and extension Windows starts the short name from: blanks and
// dots out (the last dot parts the extension), letters upper-cased, the
// characters short names refuse as '_'; 0 stands for a letter outside ASCII.
void short_name_stem(const std::vector<uint32_t>& name, std::vector<uint32_t>* base, std::vector<uint32_t>* extension) {
    size_t last_dot = name.size();
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] == '.')
            last_dot = i;
    auto convert = [](uint32_t c) -> uint32_t {
        if (c >= 0x80)
            return 0;
        if (c >= 'a' && c <= 'z')
            return c - 32;
        return short_name_character(c) ? c : '_';
    };
    base->clear();
    extension->clear();
    for (size_t i = 0; i < name.size(); ++i) {
        uint32_t c = name[i];
        if (c == ' ' || (c == '.' && i != last_dot))
            continue;
        if (i == last_dot)
            continue;
        (i > last_dot ? extension : base)->push_back(convert(c));
    }
    if (extension->size() > 3)
        extension->resize(3);
}

bool same_short_letter(uint32_t alias, uint32_t stem) { return stem == 0 || ntfs_upper(alias) == stem; }

// An 8.3 name in the form Windows makes up, BASE~N.EXT: where its extension
// starts (`dot`, the name's size when none) and how many base letters stand
// before the tilde (`prefix`). False for any other name.
bool made_up_short_name(const std::vector<uint32_t>& alias, size_t* dot, size_t* prefix) {
    if (!is_short_form(alias))
        return false;
    *dot = alias.size();
    for (size_t i = 0; i < alias.size(); ++i)
        if (alias[i] == '.')
            *dot = i;
    // A tilde and digits at the end of the base.
    size_t tilde = *dot;
    while (tilde > 0 && is_ascii_digit(alias[tilde - 1]))
        --tilde;
    if (tilde == *dot || tilde == 0 || alias[tilde - 1] != '~')
        return false;
    *prefix = tilde - 1;
    return true;
}

}  // namespace

bool could_be_short_alias(const std::vector<uint32_t>& alias, const std::vector<uint32_t>& long_name) {
    size_t dot = 0, prefix = 0;
    if (is_short_form(long_name) || !made_up_short_name(alias, &dot, &prefix))
        return false;
    std::vector<uint32_t> base, extension;
    short_name_stem(long_name, &base, &extension);
    // The extension: its first three letters, or none.
    size_t alias_extension = dot == alias.size() ? 0 : alias.size() - dot - 1;
    if (alias_extension != extension.size())
        return false;
    for (size_t i = 0; i < alias_extension; ++i)
        if (!same_short_letter(alias[dot + 1 + i], extension[i]))
            return false;
    // The base: the stem's first letters (the numeric tail), or its first
    // two and four hex digits (the hashed form).
    if (prefix <= base.size()) {
        bool numeric_tail = true;
        for (size_t i = 0; i < prefix; ++i)
            numeric_tail &= same_short_letter(alias[i], base[i]);
        if (numeric_tail)
            return true;
    }
    size_t kept = std::min(base.size(), (size_t)2);
    if (prefix != kept + 4)
        return false;
    for (size_t i = 0; i < kept; ++i)
        if (!same_short_letter(alias[i], base[i]))
            return false;
    for (size_t i = kept; i < prefix; ++i)
        if (!std::isxdigit((int)alias[i]))
            return false;
    return true;
}

namespace {

// What an alias must share with a long name's stem, as a key: the form ('N'
// the numeric tail, 'H' the hashed one), the count of base letters, those
// letters, then the extension's. A 0 in a stem's letters matches any letter.
std::u32string stem_key(char32_t form, const uint32_t* letters, size_t count, const std::vector<uint32_t>& extension) {
    std::u32string key;
    key += form;
    key += (char32_t)count;
    for (size_t i = 0; i < count; ++i)
        key += (char32_t)letters[i];
    key += U'.';
    for (uint32_t c : extension)
        key += (char32_t)c;
    return key;
}

// Whether the key, with any of its letters standing as 0, is in `keys`.
bool key_known(const std::unordered_set<std::u32string>& keys, std::u32string key, size_t letters_from) {
    std::vector<size_t> letters;
    for (size_t i = letters_from; i < key.size(); ++i)
        if (key[i] != U'.')
            letters.push_back(i);
    // At most 6 base and 3 extension letters: 512 forms.
    for (uint32_t mask = 0; mask < (1u << letters.size()); ++mask) {
        std::u32string variant = key;
        for (size_t bit = 0; bit < letters.size(); ++bit)
            if (mask & (1u << bit))
                variant[letters[bit]] = 0;
        if (keys.count(variant))
            return true;
    }
    return false;
}

}  // namespace

bool folder_has_short_alias(const std::vector<std::vector<uint32_t>>& names) {
    std::unordered_set<std::u32string> keys;
    for (const std::vector<uint32_t>& name : names) {
        if (is_short_form(name))
            continue;
        std::vector<uint32_t> base, extension;
        short_name_stem(name, &base, &extension);
        for (size_t count = 0; count <= std::min<size_t>(base.size(), 6); ++count)
            keys.insert(stem_key(U'N', base.data(), count, extension));
        keys.insert(stem_key(U'H', base.data(), std::min<size_t>(base.size(), 2), extension));
    }
    if (keys.empty())
        return false;
    for (const std::vector<uint32_t>& alias : names) {
        size_t dot = 0, prefix = 0;
        if (!made_up_short_name(alias, &dot, &prefix))
            continue;
        std::vector<uint32_t> upper, extension;
        for (size_t i = 0; i < prefix; ++i)
            upper.push_back(ntfs_upper(alias[i]));
        for (size_t i = dot + 1; i < alias.size(); ++i)
            extension.push_back(ntfs_upper(alias[i]));
        if (key_known(keys, stem_key(U'N', upper.data(), prefix, extension), 2))
            return true;
        // The hashed form: two letters at most, then four hex digits.
        if (prefix >= 4 && prefix <= 6) {
            bool hex = true;
            for (size_t i = prefix - 4; i < prefix; ++i)
                hex &= std::isxdigit((int)alias[i]) != 0;
            if (hex && key_known(keys, stem_key(U'H', upper.data(), prefix - 4, extension), 2))
                return true;
        }
    }
    return false;
}
