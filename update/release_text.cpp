#include "update/release_text.h"

#include <algorithm>
#include <vector>

#include "update/version.h"

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void append_utf8(std::string* out, unsigned value) {
    // Surrogate halves are written one by one, as the host never sends them
    // for the characters release notes use.
    if (value < 0x80) {
        out->push_back((char)value);
    } else if (value < 0x800) {
        out->push_back((char)(0xC0 | (value >> 6)));
        out->push_back((char)(0x80 | (value & 0x3F)));
    } else {
        out->push_back((char)(0xE0 | (value >> 12)));
        out->push_back((char)(0x80 | ((value >> 6) & 0x3F)));
        out->push_back((char)(0x80 | (value & 0x3F)));
    }
}

bool is_json_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t skip_blanks(const std::string& text, size_t at) {
    while (at < text.size() && is_json_blank(text[at]))
        ++at;
    return at;
}

// A plain unsigned decimal value right after "key" and a colon, else -1.
int64_t number_after_key(const std::string& text, const std::string& key, size_t from, size_t to) {
    size_t at = text.find("\"" + key + "\"", from);
    if (at == std::string::npos || at >= to)
        return -1;
    at = skip_blanks(text, at + key.size() + 2);
    if (at >= text.size() || text[at] != ':')
        return -1;
    at = skip_blanks(text, at + 1);
    int64_t value = 0;
    size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
        if (value > (INT64_MAX - (text[at] - '0')) / 10)
            return -1;
        value = value * 10 + (text[at] - '0');
    }
    return digits > 0 ? value : -1;
}

// After a key ending at `at`: a colon, then a string (not null, a number...).
bool string_value_follows(const std::string& text, size_t at) {
    at = skip_blanks(text, at);
    if (at >= text.size() || text[at] != ':')
        return false;
    at = skip_blanks(text, at + 1);
    return at < text.size() && text[at] == '"';
}

// The "name" key at `at` has exactly the value `quoted`.
bool own_name_is(const std::string& text, size_t at, const std::string& quoted) {
    size_t colon = skip_blanks(text, at + 6);
    if (colon >= text.size() || text[colon] != ':')
        return false;
    return text.compare(skip_blanks(text, colon + 1), quoted.size(), quoted) == 0;
}

}  // namespace

bool json_string_value(const std::string& text, const std::string& key, std::string* value, size_t from) {
    size_t at = text.find("\"" + key + "\"", from);
    if (at == std::string::npos)
        return false;
    size_t open = text.find('"', at + key.size() + 2);
    if (open == std::string::npos)
        return false;
    std::string out;
    for (size_t i = open + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"')
            break;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i + 1 >= text.size()) {  // a backslash as the last byte stays
            out.push_back('\\');
            break;
        }
        char e = text[++i];
        if (e == 'n') {
            out.push_back('\n');
        } else if (e == 't') {
            out.push_back(' ');
        } else if (e == 'r') {
            // dropped
        } else if (e == 'u') {
            unsigned code = 0;
            bool four_hex = i + 4 < text.size();
            for (size_t k = 1; four_hex && k <= 4; ++k) {
                int d = hex_digit(text[i + k]);
                four_hex = d >= 0;
                code = code * 16 + (unsigned)(d < 0 ? 0 : d);
            }
            if (four_hex) {
                append_utf8(&out, code);
                i += 4;
            } else {
                out.push_back('u');  // not an escape after all: go on after the letter
            }
        } else {
            out.push_back(e);
        }
    }
    *value = out;
    return true;
}

bool release_tag(const std::string& text, std::string* tag) {
    const std::string key = "\"tag_name\"";
    size_t at = text.find(key);
    if (at == std::string::npos)
        return false;
    size_t open = text.find('"', at + key.size());
    if (open == std::string::npos)
        return false;
    size_t close = text.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    size_t length = close - open - 1;
    if (length < 1 || length > 31)
        return false;
    *tag = text.substr(open + 1, length);
    return true;
}

std::string reduce_markdown(const std::string& notes) {
    // The next ']' and ')' are remembered while they still lie ahead, so a
    // text of many '[' is read once, not once per '['.
    const size_t none = std::string::npos;
    size_t next_close = 0, next_paren = 0;
    bool closes_left = true, parens_left = true;
    auto ahead = [&](char wanted, size_t from, size_t* cached, bool* left) {
        if (!*left)
            return none;
        if (*cached < from) {
            *cached = notes.find(wanted, from);
            *left = *cached != none;
        }
        return *cached;
    };
    std::string out;
    for (size_t i = 0; i < notes.size(); ++i) {
        char c = notes[i];
        if (c == '*' && i + 1 < notes.size() && notes[i + 1] == '*') {
            ++i;
            continue;
        }
        if (c == '`')
            continue;
        if (c == '[') {
            size_t close = ahead(']', i + 1, &next_close, &closes_left);
            if (close != none && close + 1 < notes.size() && notes[close + 1] == '(') {
                size_t paren = ahead(')', close + 1, &next_paren, &parens_left);
                if (paren != none) {
                    out.append(notes, i + 1, close - i - 1);  // "[label](url)" keeps the label
                    i = paren;
                    continue;
                }
            }
        }
        out.push_back(c);
    }
    return out;
}

std::string package_name(int32_t mode, const std::string& tag) {
    const char* kind = mode == 1 ? "Switch" : mode == 2 ? "Android" : "PC";
    return std::string("ZarvelBrimlet-") + kind + "-Setup-" + tag + ".zip";
}

bool sha256_digest_hex(const std::string& value, std::string* hex) {
    const std::string prefix = "sha256:";
    if (value.size() != prefix.size() + 64 || value.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::string out;
    for (size_t i = prefix.size(); i < value.size(); ++i) {
        int d = hex_digit(value[i]);
        if (d < 0)
            return false;
        out.push_back("0123456789abcdef"[d]);
    }
    *hex = out;
    return true;
}

namespace {

// Every place `key` stands in the text, in order: found in one pass, so the
// search below never scans the answer again for each name it meets.
std::vector<size_t> places_of(const std::string& text, const std::string& key) {
    std::vector<size_t> places;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        places.push_back(at);
    return places;
}

size_t first_at_or_after(const std::vector<size_t>& places, size_t from) {
    auto it = std::lower_bound(places.begin(), places.end(), from);
    return it == places.end() ? std::string::npos : *it;
}

}  // namespace

PackageAsset find_package_asset(const std::string& text, const std::string& name) {
    PackageAsset asset;
    const std::string key = "\"name\"";
    const std::string quoted = "\"" + name + "\"";
    const std::vector<size_t> names = places_of(text, key);
    const std::vector<size_t> urls = places_of(text, "\"browser_download_url\"");
    const std::vector<size_t> sizes = places_of(text, "\"size\"");
    const std::vector<size_t> digests = places_of(text, "\"digest\"");
    // Many names may lead to one address: it is read once.
    size_t url_read_at = std::string::npos;
    std::string url;
    for (size_t at : names) {
        // The host pretty-prints: "name": "x.zip". Blanks around the colon are fine.
        size_t colon = skip_blanks(text, at + key.size());
        if (colon >= text.size() || text[colon] != ':')
            continue;
        size_t value = skip_blanks(text, colon + 1);
        if (text.compare(value, quoted.size(), quoted) != 0)
            continue;
        size_t entry_start = value + quoted.size();
        size_t entry_url = first_at_or_after(urls, entry_start);
        if (entry_url == std::string::npos)
            return asset;
        if (entry_url != url_read_at) {
            url_read_at = entry_url;
            if (!json_string_value(text, "browser_download_url", &url, entry_url))
                return asset;
        }
        // The address is the entry's last field; a later entry's address
        // would name another file, which the suffix test below refuses. A
        // name that is not an asset's (the release's title, an uploader's
        // name) meets another file's address, or its own asset's after it:
        // the search goes on to the next match.
        const std::string suffix = "/" + name;
        if (url.size() > 511 || url.size() < suffix.size() ||
            url.compare(url.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        size_t own_name = first_at_or_after(names, entry_start);
        if (own_name < entry_url && own_name_is(text, own_name, quoted))
            continue;  // the same name again before the address: that one is the asset
        size_t size_at = first_at_or_after(sizes, entry_start);
        asset.url = url;
        asset.size = size_at < entry_url ? number_after_key(text, "size", size_at, entry_url) : -1;
        size_t digest_at = first_at_or_after(digests, entry_start);
        std::string digest;
        // "digest": null would hand back the next string; only the exact form counts.
        if (digest_at < entry_url && string_value_follows(text, digest_at + 8) &&
            json_string_value(text, "digest", &digest, digest_at))
            asset.digest_unreadable = !sha256_digest_hex(digest, &asset.sha256_hex);
        return asset;
    }
    return asset;
}

ReleaseFindings read_release(const std::string& body, int32_t mode, const std::string& launcher_version) {
    ReleaseFindings findings;
    std::string tag;
    if (!release_tag(body, &tag))
        return findings;
    Version release, current;
    if (!parse_version(tag, &release) || !parse_version(launcher_version, &current) ||
        !version_newer(release, current))
        return findings;
    findings.newer = true;
    findings.tag = tag;
    std::string notes;
    // "body": null (no notes) would hand back the next string of the answer.
    size_t body_at = body.find("\"body\"");
    if (body_at != std::string::npos && string_value_follows(body, body_at + 6) &&
        json_string_value(body, "body", &notes, body_at))
        findings.notes = reduce_markdown(notes);
    findings.package = find_package_asset(body, package_name(mode, tag));
    if (!findings.package.url.empty())
        findings.signature_url = find_package_asset(body, package_name(mode, tag) + ".minisig").url;
    return findings;
}
