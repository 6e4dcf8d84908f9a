// The length a host sends and the share of a download that has come.
#include <gtest/gtest.h>

#include "update/download_failures.h"
#include "update/download_length.h"

// Pins down how the length a host sends becomes a number, how that number becomes a share, and how
// a failed download is put into words. Text that is not plain digits reads as 0, and a total of 0
// or less gives a share of 0, so an unreadable length shows no progress instead of dividing by
// zero.
TEST(ContentLength, OnlyPlainDigitsCount) {
    struct Case {
        const char* text;
        int64_t value;
    };
    // INT64_MAX is the last value taken; one more no longer fits and gives 0, neither wrapped nor
    // clamped.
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

TEST(DownloadFailures, WinHttpErrorsAndBodyEndsInWords) {
    EXPECT_EQ(winhttp_error_text(12175), "a TLS failure (WinHTTP error 12175)");
    EXPECT_EQ(winhttp_error_text(12156),
              "a redirect the launcher does not follow (to plain HTTP or another scheme) (WinHTTP error 12156)");
    EXPECT_EQ(winhttp_error_text(4242), "WinHTTP error 4242");
    // Complete and cancelled both give an empty text, so an empty reason alone does not mean the
    // file has come.
    EXPECT_EQ(stream_end_reason(StreamEnd::complete, 10, 10, 10), "");
    EXPECT_EQ(stream_end_reason(StreamEnd::cancelled, 1, 10, 10), "");
    EXPECT_EQ(stream_end_reason(StreamEnd::too_long, 101, 0, -1), "the download ran past the 2 GiB bound");
    EXPECT_EQ(stream_end_reason(StreamEnd::stalled, 5, 0, -1), "the host sent almost nothing for 30 s");
    EXPECT_EQ(stream_end_reason(StreamEnd::read_failed, 77, 0, -1), "the connection broke off after 77 bytes");
}
