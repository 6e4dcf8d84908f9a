/*
 * Turns the output of "adb devices" into one PhoneCheck and words that result for the page and the
 * footer. read_adb_devices folds the lines into a state and a serial; phone_line and
 * phone_footer_note only read that record. The parser never yields no_adb, checking or
 * not_checked, so those have to come from the caller.
 */
#include "process/phone_check.h"

#include "base/text.h"

PhoneCheck read_adb_devices(const std::vector<std::string>& lines, uint32_t exit_code) {
    PhoneCheck check;
    // The exit code decides only until the header line is seen: after it, a nonzero code no longer
    // means no_answer.
    check.seen = exit_code == 0 ? PhoneSeen::none : PhoneSeen::no_answer;
    bool listing = false;
    for (const std::string& raw : lines) {
        std::string line = raw;
        // The state is compared whole below, and "device\r" would not match "device".
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.rfind("List of devices attached", 0) == 0) {
            listing = true;
            check.seen = PhoneSeen::none;
            continue;
        }
        size_t tab = line.find('\t');
        if (!listing || tab == std::string::npos || tab == 0)
            continue;
        std::string serial = visible_text(line.substr(0, tab)), state = line.substr(tab + 1);
        if (state == "device") {
            check.seen = PhoneSeen::connected;
            check.serial = serial;
            return check;  // one ready phone is enough
        }
        // The first waiting phone keeps its serial, but the loop goes on: "A1\tunauthorized" and
        // then "B2\tdevice" give connected with B2. Other states, such as "offline", change
        // nothing.
        if (state == "unauthorized" && check.seen != PhoneSeen::unauthorized) {
            check.seen = PhoneSeen::unauthorized;
            check.serial = serial;
        }
    }
    return check;
}

std::string phone_line(const PhoneCheck& check, bool install_on_phone) {
    const std::string without =
        install_on_phone ? " Without one the build makes the APK in build\\android\\ and does not install it."
                         : "";
    switch (check.seen) {
    case PhoneSeen::connected: return "Phone connected: " + check.serial + ".";
    case PhoneSeen::unauthorized:
        return "A phone is connected but has not allowed this PC yet: tap Allow on it, then Look again." + without;
    case PhoneSeen::none: return "No phone is connected." + without;
    case PhoneSeen::no_adb:
        return "Whether a phone is connected cannot be seen yet: the first build installs the Android tools." +
               without;
    case PhoneSeen::no_answer: return "The phone check (adb) did not answer." + without;
    case PhoneSeen::checking: return "Looking for a connected phone...";
    case PhoneSeen::not_checked: break;
    }
    return "";
}

std::string phone_footer_note(const PhoneCheck& check, bool install_on_phone) {
    // Silent while the answer is still open; no_adb, no_answer, none and unauthorized give the
    // note.
    if (!install_on_phone || check.seen == PhoneSeen::connected || check.seen == PhoneSeen::not_checked ||
        check.seen == PhoneSeen::checking)
        return "";
    return "no phone ready: the APK is made, not installed";
}
