// The length a host sends and the share of a download that has come.
#include <gtest/gtest.h>

#include "update/download_length.h"

TEST(ContentLength, OnlyPlainDigitsCount) {
    struct Case {
        const char* text;
        int64_t value;
    };
    const Case cases[] = {{"1000", 1000}, {"0", 0},         {"", 0},     {"-5", 0},   {"12abc", 0},
                          {" 12", 0},     {"+7", 0},        {"9223372036854775807", INT64_MAX},
                          {"9223372036854775808", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_content_length(c.text), c.value) << c.text;
}

TEST(DownloadFraction, ClampedAndZeroWithoutTotal) {
    EXPECT_FLOAT_EQ(download_fraction(5242880, 10485760), 0.5f);
    EXPECT_FLOAT_EQ(download_fraction(123, 0), 0.0f);
    EXPECT_FLOAT_EQ(download_fraction(2000, 1000), 1.0f);
    EXPECT_FLOAT_EQ(download_fraction(-1, 1000), 0.0f);
    EXPECT_FLOAT_EQ(download_fraction(10, -5), 0.0f);
}
