/*
 * Turns version text into three numbers and orders two such triples. parse_version moves one index
 * through the text, and read_number advances it only past a number it accepts. A missing minor or
 * patch keeps its default of 0, and a refused text leaves the caller's Version untouched.
 */
#include "update/version.h"

#include <climits>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a number the way strtol does (blanks, a sign, digits) but clamps it to
// 32 bits, so the result is the same on every platform. False when no digit.
bool read_number(const std::string& text, size_t* at, int32_t* value) {
    size_t i = *at;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || !is_digit(text[i]))
        return false;
    int64_t magnitude = 0;
    // Past INT32_MAX the value stops growing but the digits are still consumed, so the index ends
    // after them; the largest step, 2147483647 * 10 + 9, fits 64 bits.
    for (; i < text.size() && is_digit(text[i]); ++i)
        if (magnitude <= INT32_MAX)
            magnitude = magnitude * 10 + (text[i] - '0');
    if (negative)
        *value = magnitude > (int64_t)INT32_MAX + 1 ? INT32_MIN : (int32_t)-magnitude;
    else
        *value = magnitude > INT32_MAX ? INT32_MAX : (int32_t)magnitude;
    *at = i;
    return true;
}

}  // namespace

bool parse_version(const std::string& text, Version* version) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == 'v' || text[i] == 'V'))
        ++i;
    // Needed because read_number alone would take blanks or a sign here: "v-1" is refused, though
    // "1.-2" gives minor -2.
    if (i >= text.size() || !is_digit(text[i]))
        return false;
    Version v;
    read_number(text, &i, &v.major);
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (read_number(text, &i, &v.minor) && i < text.size() && text[i] == '.') {
            ++i;
            read_number(text, &i, &v.patch);  // no digits: patch stays 0
        }
    }
    *version = v;
    return true;
}

bool version_newer(const Version& candidate, const Version& current) {
    if (candidate.major != current.major)
        return candidate.major > current.major;
    // Numeric, not textual: 1.10.0 is newer than 1.9.5, whatever the patch.
    if (candidate.minor != current.minor)
        return candidate.minor > current.minor;
    // Strict, so equal versions give false.
    return candidate.patch > current.patch;
}
