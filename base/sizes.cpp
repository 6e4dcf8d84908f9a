/*
 * Turns byte counts into short texts for people: a unit is picked by size, the value divided by
 * it, and the number rounded and given separators once it is long.
 */
#include "base/sizes.h"

#include <cstdio>

namespace {

struct Unit {
    const char* name;
    double bytes;
};
// Largest first: size_text takes the first unit that fits, and size_pair_text relies on index 0
// being GB.
const Unit units[] = {{"GB", 1073741824.0}, {"MB", 1048576.0}};

std::string number_in(double value) {
    char text[48];
    if (value < 99.95)  // 99.96 would print as "100.0"
        snprintf(text, sizeof text, "%.1f", value);
    else
        return with_separators((uint64_t)(value + 0.5));
    return text;
}

}  // namespace

std::string with_separators(uint64_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so earlier positions stay valid: 1234567 becomes 1234,567, then
    // 1,234,567.
    for (int at = (int)digits.size() - 3; at > 0; at -= 3)
        digits.insert((size_t)at, ",");
    return digits;
}

std::string size_text(uint64_t bytes) {
    for (const Unit& unit : units)
        if ((double)bytes >= unit.bytes)
            return number_in((double)bytes / unit.bytes) + " " + unit.name;
    return with_separators(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string size_pair_text(uint64_t part, uint64_t whole) {
    const Unit& unit = (part > whole ? part : whole) >= units[0].bytes ? units[0] : units[1];
    return number_in((double)part / unit.bytes) + " / " + number_in((double)whole / unit.bytes) + " " + unit.name;
}
