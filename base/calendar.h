// A time in seconds since 1970 as calendar fields, UTC or the machine's
// local time (Windows and POSIX name the thread-safe calls differently).
#pragma once

#include <cstdint>
#include <ctime>

std::tm utc_fields(int64_t seconds);
std::tm local_fields(int64_t seconds);
