// Whether an Android phone is connected, as adb (the tool the setup script
// installs the game with) sees it: "adb devices", read into one fact for the
// Android install page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PhoneSeen { not_checked, checking, no_adb, no_answer, none, unauthorized, connected };

struct PhoneCheck {
    PhoneSeen seen = PhoneSeen::not_checked;
    std::string serial;  // the connected (or waiting) phone's
};

// The lines "adb devices" printed and its exit code. Its list follows
// "List of devices attached": "<serial>\t<state>" a line; a phone in the
// state "device" is ready, "unauthorized" waits for the player's Allow.
PhoneCheck read_adb_devices(const std::vector<std::string>& lines, uint32_t exit_code);

// The page's line, and what the build will do without a phone.
std::string phone_line(const PhoneCheck& check, bool install_on_phone);
// The footer's note beside "Ready to build" (empty when a phone is ready or
// nothing is to be installed).
std::string phone_footer_note(const PhoneCheck& check, bool install_on_phone);
