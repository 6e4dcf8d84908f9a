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

const uint32_t end_signature = 0x06054b50;
const uint32_t entry_signature = 0x02014b50;
const size_t end_record_size = 22;
const size_t entry_record_size = 46;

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

bool is_device_name(const std::string& part) {
    // CON, CON.txt and "CON .txt" all open the device.
    std::string base = folded(part.substr(0, part.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : devices)
        if (base == device)
            return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

// A path part Windows takes as written: not empty, no dots-and-blanks only
// (".", ".." and ". ." among them), no dot or blank at the end (Windows drops
// them; a newer archive module trims blanks, so ".. " would become ".."), no
// device name, no control character or <>"|?* or colon.
bool part_is_plain(const std::string& part) {
    if (part.empty() || part.find_first_not_of(". ") == std::string::npos)
        return false;
    if (part.back() == '.' || part.back() == ' ')
        return false;
    for (char c : part)
        if ((unsigned char)c < 0x20 || c == 0x7F || std::string("<>\"|?*:").find(c) != std::string::npos)
            return false;
    return !is_device_name(part);
}

// The one end record every zip reader finds: the only signature in the
// tail, its comment inside the file, nothing but zeros after it (bsdtar
// pads to 10,240 bytes), one disk, no Zip64 field. Its offset in `tail`.
bool single_end_record(const std::string& tail, size_t* found) {
    size_t record = std::string::npos;
    for (size_t i = 0; i + 4 <= tail.size(); ++i) {
        if (le32(tail, i) != end_signature)
            continue;
        if (record != std::string::npos)
            return false;  // .NET takes the last one, other readers the first that fits
        record = i;
    }
    if (record == std::string::npos || record + end_record_size > tail.size())
        return false;
    size_t comment_end = record + end_record_size + le16(tail, record + 20);
    if (comment_end > tail.size())
        return false;
    if (tail.find_first_not_of('\0', comment_end) != std::string::npos)
        return false;
    uint32_t this_disk = le16(tail, record + 4), directory_disk = le16(tail, record + 6);
    uint32_t entries_here = le16(tail, record + 8), entries = le16(tail, record + 10);
    uint32_t size = le32(tail, record + 12), offset = le32(tail, record + 16);
    if (this_disk != 0 || directory_disk != 0 || entries_here != entries || entries == 0xFFFF ||
        size == 0xFFFFFFFF || offset == 0xFFFFFFFF)
        return false;
    *found = record;
    return true;
}

}  // namespace

bool is_release_zip(uint64_t file_size, const ReadAt& read_at) {
    // The end record is 22 bytes plus a comment of up to 65535.
    if (file_size < end_record_size)
        return false;
    size_t tail_size = (size_t)std::min<uint64_t>(file_size, end_record_size + 65535);
    std::string tail;
    if (!read_at(file_size - tail_size, tail_size, &tail) || tail.size() != tail_size)
        return false;
    size_t end = 0;
    if (!single_end_record(tail, &end))
        return false;
    uint32_t entries = le16(tail, end + 10);
    uint32_t directory_size = le32(tail, end + 12);
    uint32_t directory_offset = le32(tail, end + 16);
    uint64_t end_offset = file_size - tail_size + end;
    if (entries == 0 || (uint64_t)directory_offset + directory_size > end_offset)
        return false;
    std::string directory;
    if (!read_at(directory_offset, directory_size, &directory) || directory.size() != directory_size)
        return false;

    std::set<std::string> files;    // folded names, "/"-separated
    std::set<std::string> folders;  // top-level folders, folded
    size_t at = 0;
    for (uint32_t n = 0; n < entries; ++n) {
        if (at + entry_record_size > directory.size() || le32(directory, at) != entry_signature)
            return false;
        // Zip64 sizes or offset, or an entry on another disk.
        if (le32(directory, at + 20) == 0xFFFFFFFF || le32(directory, at + 24) == 0xFFFFFFFF ||
            le32(directory, at + 42) == 0xFFFFFFFF || le16(directory, at + 34) != 0)
            return false;
        size_t name_length = le16(directory, at + 28);
        size_t record = entry_record_size + name_length + le16(directory, at + 30) + le16(directory, at + 32);
        if (at + record > directory.size())
            return false;
        std::string name = directory.substr(at + entry_record_size, name_length);
        at += record;
        std::vector<std::string> parts = name_parts(name);
        if (parts.size() > 1 && parts.back().empty())
            parts.pop_back();  // a folder entry's trailing separator
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!part_is_plain(parts[i]))
                return false;  // also a leading separator (an empty first part) or a drive colon
            if (i > 0)
                joined += "/";
            joined += parts[i];
        }
        if (parts.size() > 1 || name.back() == '/' || name.back() == '\\')
            folders.insert(folded(parts[0]));
        files.insert(folded(joined));
    }
    // The entries fill the directory exactly: no second listing hides in it.
    if (at != directory.size())
        return false;
    if (folders.empty())
        return false;
    return files.count(*folders.begin() + "/SETUP/SETUP.PS1") > 0;
}
