// Release versions: "v1.4.0" style tags and the launcher's VERSION line,
// compared as (major, minor, patch).
#pragma once

#include <cstdint>
#include <string>

struct Version {
    int32_t major = 0, minor = 0, patch = 0;
};

// After blanks and one optional "v"/"V" a digit must follow; anything after
// the numbers is ignored: "v1.2.3-beta" is 1.2.3, "2" is 2.0.0, "v1.2" is
// 1.2.0. Numbers beyond 32 bits saturate instead of wrapping.
bool parse_version(const std::string& text, Version* version);
// Lexicographic on (major, minor, patch).
bool version_newer(const Version& candidate, const Version& current);
