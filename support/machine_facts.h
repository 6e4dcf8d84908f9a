// The machine's facts for the support file: Windows' and Wine's versions,
// the processor, memory, free space and the user's profile and name. Read
// when a support file is made (off the UI thread), never at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MachineFacts {
    std::string windows_version;   // "10.0.19045" (RtlGetVersion, which no manifest bends)
    std::string wine_version;      // ntdll's wine_get_version, empty on Windows
    std::vector<std::string> compatibility_variables;  // Proton's and Steam's, "NAME=value", when set
    std::string processor;
    bool avx = false, avx2 = false;
    uint64_t memory_bytes = 0;
    uint64_t free_bytes = 0;       // on the drive of the folder asked about
    std::string user_profile, user_name;
    std::string short_profile;             // the profile's 8.3 form ("C:\Users\JANEDO~1"), when it has one
    std::vector<std::string> login_names;  // the Linux login under Wine or Proton (HOME, WINEHOMEDIR, USER, LOGNAME)
};

MachineFacts read_machine_facts(const std::wstring& folder);
