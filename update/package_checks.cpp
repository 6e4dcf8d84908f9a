#include "update/package_checks.h"

#include <algorithm>
#include <set>
#include <vector>

int64_t parse_content_length(const std::string& text) {
    if (text.empty())
        return 0;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        if (value > (INT64_MAX - (c - '0')) / 10)
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

float download_fraction(int64_t bytes, int64_t total) {
    if (total <= 0 || bytes <= 0)
        return 0.0f;
    if (bytes >= total)
        return 1.0f;
    return (float)((double)bytes / (double)total);
}

static std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return text;
}

bool split_host_port(const std::string& text, std::string* host, uint16_t* port) {
    size_t colon = text.find(':');
    std::string name = text.substr(0, colon);
    if (name.empty() || name.find_first_of("/@?# \\") != std::string::npos)
        return false;
    uint32_t number = 443;
    if (colon != std::string::npos) {
        std::string digits = text.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        number = (uint32_t)std::stoul(digits);
        if (number == 0 || number > 65535)
            return false;
    }
    *host = name;
    *port = (uint16_t)number;
    return true;
}

bool has_https_scheme(const std::string& address) { return lower(address.substr(0, 8)) == "https://"; }

bool split_https_address(const std::string& address, HttpsAddress* out) {
    const std::string scheme = "https://";
    if (!has_https_scheme(address))
        return false;
    std::string rest = address.substr(scheme.size());
    size_t slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    HttpsAddress split;
    if (!split_host_port(authority, &split.host, &split.port))
        return false;
    split.path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (split.path[0] != '/')
        split.path = "/" + split.path;
    size_t fragment = split.path.find('#');
    if (fragment != std::string::npos)
        split.path.resize(fragment);
    *out = split;
    return true;
}

bool package_matches(int64_t length, int64_t content_length, int64_t asset_size, const std::string& expected_sha256,
                     const std::string& actual_sha256) {
    if (content_length > 0 && length != content_length)
        return false;
    if (asset_size >= 0 && length != asset_size)
        return false;
    return expected_sha256.empty() || lower(actual_sha256) == lower(expected_sha256);
}

namespace {

uint32_t le16(const std::string& b, size_t at) { return (uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8; }
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

std::vector<std::string> name_parts(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    return parts;
}

// Windows lists a folder's entries in the order of their upper-cased names.
std::string folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return out;
}

}  // namespace

bool is_release_zip(uint64_t file_size, const ReadAt& read_at) {
    // End of central directory: 22 bytes plus a comment of up to 65535.
    const size_t eocd_size = 22;
    if (file_size < eocd_size)
        return false;
    size_t tail_size = (size_t)std::min<uint64_t>(file_size, eocd_size + 65535);
    std::string tail;
    if (!read_at(file_size - tail_size, tail_size, &tail) || tail.size() != tail_size)
        return false;
    size_t eocd = std::string::npos;
    for (size_t i = tail_size - eocd_size + 1; i-- > 0;) {
        if (le32(tail, i) == 0x06054b50 && i + eocd_size + le16(tail, i + 20) == tail_size) {
            eocd = i;
            break;
        }
    }
    if (eocd == std::string::npos)
        return false;
    uint32_t entries = le16(tail, eocd + 10);
    uint32_t directory_size = le32(tail, eocd + 12);
    uint32_t directory_offset = le32(tail, eocd + 16);
    if (entries == 0 || entries == 0xFFFF || directory_offset == 0xFFFFFFFF ||
        (uint64_t)directory_offset + directory_size > file_size)
        return false;  // empty, or a zip64 archive, which a release package never needs
    std::string directory;
    if (!read_at(directory_offset, directory_size, &directory) || directory.size() != directory_size)
        return false;

    std::set<std::string> files;    // folded names, "/"-separated
    std::set<std::string> folders;  // top-level folders, folded
    size_t at = 0;
    for (uint32_t n = 0; n < entries; ++n) {
        if (at + 46 > directory.size() || le32(directory, at) != 0x02014b50)
            return false;
        size_t name_length = le16(directory, at + 28);
        size_t record = 46 + name_length + le16(directory, at + 30) + le16(directory, at + 32);
        if (at + record > directory.size())
            return false;
        std::string name = directory.substr(at + 46, name_length);
        at += record;
        if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos ||
            name.find('\0') != std::string::npos)
            return false;
        std::vector<std::string> parts = name_parts(name);
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (parts[i] == "..")
                return false;
            if (i > 0)
                joined += "/";
            joined += parts[i];
        }
        if (parts.size() > 1 && !parts[0].empty() && parts[0] != ".")
            folders.insert(folded(parts[0]));
        files.insert(folded(joined));
    }
    if (folders.empty())
        return false;
    return files.count(*folders.begin() + "/SETUP/SETUP.PS1") > 0;
}
