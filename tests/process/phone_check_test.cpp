// "adb devices" read into one fact, and what the Android page says of it.
#include <gtest/gtest.h>

#include "process/phone_check.h"

// A phone's line is a serial, a tab and a state, and it counts only after the "List of devices
// attached" line. "device" means connected and beats an earlier "unauthorized"; "offline" counts
// as no phone. The serial is filled for connected and unauthorized phones only, and an exit code
// other than 0 gives no_answer whatever the lines say. The escape byte 0x1B in a serial becomes
// U+FFFD, the three bytes EF BF BD.
TEST(PhoneCheck, AdbDevicesReadIntoOneFact) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        uint32_t exit_code;
        PhoneSeen seen;
        std::string serial;
    } cases[] = {
        {"no phone", {"List of devices attached", ""}, 0, PhoneSeen::none, ""},
        {"a phone", {"List of devices attached", "R58N12345X\tdevice", ""}, 0, PhoneSeen::connected, "R58N12345X"},
        {"CRLF and the server's start first",
         {"* daemon not running; starting now at tcp:5037\r", "* daemon started successfully\r",
          "List of devices attached\r", "emulator-5554\tdevice\r", "\r"},
         0, PhoneSeen::connected, "emulator-5554"},
        {"waiting for Allow", {"List of devices attached", "R58N12345X\tunauthorized"}, 0, PhoneSeen::unauthorized,
         "R58N12345X"},
        {"a ready phone wins over a waiting one",
         {"List of devices attached", "AAA\tunauthorized", "BBB\toffline", "CCC\tdevice"}, 0, PhoneSeen::connected,
         "CCC"},
        {"offline only", {"List of devices attached", "BBB\toffline"}, 0, PhoneSeen::none, ""},
        {"a tab before the list is no phone", {"error\tdevice", "List of devices attached"}, 0, PhoneSeen::none, ""},
        {"adb failed", {"adb: cannot connect to daemon"}, 1, PhoneSeen::no_answer, ""},
        {"control characters in a serial", {"List of devices attached", "R5\x1b[8\tdevice"}, 0, PhoneSeen::connected,
         "R5\xEF\xBF\xBD[8"},
    };
    for (const auto& c : cases) {
        PhoneCheck check = read_adb_devices(c.lines, c.exit_code);
        EXPECT_EQ(check.seen, c.seen) << c.what;
        EXPECT_EQ(check.serial, c.serial) << c.what;
    }
}

TEST(PhoneCheck, ThePageSaysWhatTheBuildDoesWithoutAPhone) {
    // This sentence belongs only where the build would install: the second argument says so, and
    // with false it is left out.
    const std::string without = "Without one the build makes the APK in build\\android\\ and does not install it.";
    EXPECT_EQ(phone_line({PhoneSeen::connected, "R58"}, true), "Phone connected: R58.");
    EXPECT_EQ(phone_line({PhoneSeen::none, ""}, true), "No phone is connected. " + without);
    EXPECT_EQ(phone_line({PhoneSeen::none, ""}, false), "No phone is connected.");  // nothing to install anyway
    // Only a part of the text is looked for here, so the words around it may change without
    // breaking the check.
    EXPECT_NE(phone_line({PhoneSeen::unauthorized, "R58"}, true).find("tap Allow on it"), std::string::npos);
    EXPECT_NE(phone_line({PhoneSeen::no_adb, ""}, true).find(without), std::string::npos);
    // The note stays empty when a phone is ready, when nothing is to be installed, and while the
    // check still runs, since nothing is known yet.
    EXPECT_EQ(phone_footer_note({PhoneSeen::connected, "R58"}, true), "");
    EXPECT_EQ(phone_footer_note({PhoneSeen::none, ""}, false), "");
    EXPECT_EQ(phone_footer_note({PhoneSeen::none, ""}, true), "no phone ready: the APK is made, not installed");
    EXPECT_EQ(phone_footer_note({PhoneSeen::checking, ""}, true), "");
}
