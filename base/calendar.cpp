/*
 * Turns seconds into C calendar fields, where tm_year counts from 1900 and tm_mon from 0; Windows
 * and POSIX take the arguments in opposite order.
 */
#include "base/calendar.h"

std::tm utc_fields(int64_t seconds) {
    std::time_t t = (std::time_t)seconds;
    std::tm fields = {};
#ifdef _WIN32
    gmtime_s(&fields, &t);
#else
    gmtime_r(&t, &fields);
#endif
    return fields;
}

std::tm local_fields(int64_t seconds) {
    std::time_t t = (std::time_t)seconds;
    std::tm fields = {};
#ifdef _WIN32
    localtime_s(&fields, &t);
#else
    localtime_r(&t, &fields);
#endif
    return fields;
}
