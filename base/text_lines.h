// The line splitter and number reader shared by every configuration loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Cuts at every LF; the text after the last LF is a line only when not empty;
// one CR at the end of each line is removed. Bytes are not decoded.
std::vector<std::string> split_lines(const std::string& text);

// atoi's rule: leading blanks, an optional sign, digits up to the first
// non-digit; no digits gives 0. Values beyond 32 bits saturate.
int32_t parse_int(const std::string& text);
