// How much of a download there is: the length the host sends and the share
// of it that has come.
#pragma once

#include <cstdint>
#include <string>

// Content-Length as sent: only plain decimal digits count; garbage, a sign or
// an overflow counts as "not sent" (0).
int64_t parse_content_length(const std::string& text);
// bytes / total clamped to 0..1; 0 while no total is known.
float download_fraction(int64_t bytes, int64_t total);
