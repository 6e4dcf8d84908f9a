// Picks the few fields the launcher needs out of the release host's answer
// with plain string searches; the answer is never parsed as a whole.
#pragma once

#include <cstdint>
#include <string>

// The string value after the first "key" at or after `from`: the next double
// quote opens it, whatever lies between (a colon, blanks, or a non-string
// value, in which case a later string is taken). Escapes: \n is LF, \t a
// blank, \r nothing, \uXXXX (exactly four hex digits) UTF-8, \x the byte x.
// False when the key or an opening quote is missing.
bool json_string_value(const std::string& text, const std::string& key, std::string* value, size_t from = 0);

// The "tag_name" value, undecoded: 1 to 31 bytes and closed by a quote.
bool release_tag(const std::string& text, std::string* tag);

// Release notes without "**", backticks and link targets: "[label](url)"
// keeps the label. A single asterisk stays.
std::string reduce_markdown(const std::string& notes);

// "ZarvelBrimlet-PC-Setup-<tag>.zip", Switch for mode 1, Android for mode 2.
std::string package_name(int32_t mode, const std::string& tag);

struct PackageAsset {
    std::string url;         // empty: the release has no package for this mode
    int64_t size = -1;       // the asset's "size", -1 when absent or unusable
    std::string sha256_hex;  // lower-case hex of "sha256:<64 hex>", empty when absent
    // A "digest" string that is not "sha256:" and 64 hex digits: the package
    // cannot be checked as the release means it, so it is refused.
    bool digest_unreadable = false;
};
// The asset entry named `name` ("name" : "<name>", any JSON blanks around the
// colon). Its address must end in "/<name>" and be at most 511 bytes; size
// and digest are read from the entry only (up to its download address).
PackageAsset find_package_asset(const std::string& text, const std::string& name);

// "sha256:" and exactly 64 hex digits; false for anything else.
bool sha256_digest_hex(const std::string& value, std::string* hex);

struct ReleaseFindings {
    bool newer = false;  // only then are the fields below meant to be stored
    std::string tag;
    std::string notes;
    PackageAsset package;
    // Its minisign signature, "<package name>.minisig", when the release has one.
    std::string signature_url;
};
// The whole decision of one check over the response body (status 200).
ReleaseFindings read_release(const std::string& body, int32_t mode, const std::string& launcher_version);
