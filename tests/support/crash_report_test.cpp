// The crash report's text and the test knob that makes a crash.
#include <gtest/gtest.h>

#include "support/crash_report.h"

// Checks how a test-crash request is read and what the crash report says. The request is a frame
// number with an optional word after a colon: 12:throw gives frame 12 and kind 2, while an unknown
// word, as in 5:other, falls back to kind 0.
TEST(CrashReport, TheKnobNamesTheFrameAndHow) {
    const struct {
        const char* knob;
        int frame, kind;
    } cases[] = {{"30", 30, 0}, {"30:stack", 30, 1}, {"12:throw", 12, 2}, {"7:twice", 7, 3}, {"5:other", 5, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        CrashRequest request = crash_request_from(c.knob);
        EXPECT_EQ(request.frame, c.frame) << c.knob;
        EXPECT_EQ(request.kind, c.kind) << c.knob;
    }
}

TEST(CrashReport, TheTextNamesTheCodeAndWhatTheDumpHolds) {
    std::string text = crash_text(0xC00000FD, 0x1234, "ZarvelBrimletLauncher.exe", 0x34, "1.2.0", "a stack overflow");
    EXPECT_NE(text.find("Exception code: 0xC00000FD (a stack overflow)\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Module: ZarvelBrimletLauncher.exe + 0x34\r\n"), std::string::npos);
    EXPECT_NE(text.find("Windows leaves the modules' paths and other memory out of it"), std::string::npos);
    // Without a description the code stands alone, with no empty brackets, and an empty version is
    // named a development build.
    std::string plain = crash_text(0xC0000005, 0, "", 0, "");
    EXPECT_NE(plain.find("Exception code: 0xC0000005\r\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("(version development build)"), std::string::npos);
    std::string message(2000, 'm');  // a long exception message is cut, never overrun
    // The message alone is 2000 characters, so the limit holds for the whole text only if the
    // message is cut.
    EXPECT_LT(crash_text(0xE06D7363, 0, "x", 0, "1", "an uncaught C++ exception: " + message).size(), 1024u);
}
