/*
 * Parses an announced length and turns byte counts into a fraction, with 0 standing for unknown.
 */
#include "update/download_length.h"

#include <cstdint>

int64_t parse_content_length(const std::string& text) {
    if (text.empty())
        return 0;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        // Tested before multiplying: 922337203685477580 may take a 7 but not an 8, which would
        // pass INT64_MAX.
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
