/*
 * Collects what the support report says about the machine, from ntdll, CPUID, Win32 calls and the
 * environment. The helpers each answer one question, and the public function runs them in turn
 * into a single MachineFacts that it returns by value. A source that fails does not stop the rest:
 * its field becomes "unknown" or keeps its default. The profile, user and login names are gathered
 * as well, in the forms they can take in paths.
 */
#include "support/machine_facts.h"
#include "support/redaction.h"

#include <windows.h>

#include <cpuid.h>
#include <cstring>

#include "base/platform.h"

namespace {

std::string windows_version() {
    // Looked up by name: RtlGetVersion tells the truth where GetVersionEx
    // answers what the manifest declares.
    typedef LONG(WINAPI * RtlGetVersionCall)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto get = ntdll ? (RtlGetVersionCall)(void*)GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    OSVERSIONINFOW info = {};
    // RtlGetVersion reads this size to learn which structure it was given, so it is set before the
    // call. A result of 0 is success.
    info.dwOSVersionInfoSize = sizeof(info);
    if (!get || get(&info) != 0)
        return "unknown";
    return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
           std::to_string(info.dwBuildNumber);
}

std::string wine_version() {
    typedef const char*(CDECL * WineGetVersionCall)();
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this name and Windows' does not, so a failed lookup is the normal
    // answer on Windows and gives an empty string.
    auto get = ntdll ? (WineGetVersionCall)(void*)GetProcAddress(ntdll, "wine_get_version") : nullptr;
    return get ? std::string(get()) : std::string();
}

void processor(MachineFacts* facts) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Three leaves of 16 bytes make 48; the 49th byte stays zero and ends the string even when the
    // brand fills all of them.
    char brand[49] = {};
    // Leaf 0x80000000 returns the highest extended leaf in `a`. All three brand leaves must be
    // there before they are read; otherwise the brand stays empty and the name becomes "unknown".
    if (__get_cpuid(0x80000000u, &a, &b, &c, &d) && a >= 0x80000004u)
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
            memcpy(brand + leaf * 16, &a, 4);
            memcpy(brand + leaf * 16 + 4, &b, 4);
            memcpy(brand + leaf * 16 + 8, &c, 4);
            memcpy(brand + leaf * 16 + 12, &d, 4);
        }
    std::string name = brand;
    size_t first = name.find_first_not_of(' ');  // brand strings are padded with blanks
    facts->processor = first == std::string::npos ? "unknown" : name.substr(first, name.find_last_not_of(' ') + 1 - first);
    // AVX needs the processor's flag and the system saving the YMM state.
    if (__get_cpuid(1, &a, &b, &c, &d) && (c & bit_OSXSAVE) && (c & bit_AVX)) {
        unsigned low = 0, high = 0;
        // xgetbv is an invalid instruction unless the system has set OSXSAVE, so it must stay
        // behind the test above.
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        // Bits 1 and 2 stand for the saved XMM and YMM state, and both are needed: a low word of 7
        // passes, 3 does not.
        facts->avx = (low & 6) == 6;
    }
    // AVX2 uses the same YMM registers, so it is reported only once AVX has passed.
    if (facts->avx && __get_cpuid_count(7, 0, &a, &b, &c, &d))
        facts->avx2 = (b & bit_AVX2) != 0;
}

}  // namespace

MachineFacts read_machine_facts(const std::wstring& folder) {
    MachineFacts facts;
    facts.windows_version = windows_version();
    facts.wine_version = wine_version();
    for (const char* name : {"SteamAppId", "SteamGameId", "SteamDeck", "STEAM_COMPAT_DATA_PATH",
                             "STEAM_COMPAT_CLIENT_INSTALL_PATH", "STEAM_COMPAT_TOOL_PATHS", "PROTON_VERSION"}) {
        std::string value;
        if (get_env(name, &value))
            facts.compatibility_variables.push_back(std::string(name) + "=" + value);
    }
    processor(&facts);
    MEMORYSTATUSEX memory = {};
    // GlobalMemoryStatusEx fails unless the length is filled in first.
    memory.dwLength = sizeof(memory);
    if (GlobalMemoryStatusEx(&memory))
        facts.memory_bytes = memory.ullTotalPhys;
    ULARGE_INTEGER free_to_caller = {};
    if (GetDiskFreeSpaceExW(folder.c_str(), &free_to_caller, nullptr, nullptr))
        facts.free_bytes = free_to_caller.QuadPart;
    std::wstring profile, user;
    if (get_env_wide(L"USERPROFILE", &profile))
        facts.user_profile = utf16_to_utf8(profile);
    if (get_env_wide(L"USERNAME", &user))
        facts.user_name = utf16_to_utf8(user);
    if (!profile.empty()) {
        wchar_t short_form[MAX_PATH];
        DWORD length = GetShortPathNameW(profile.c_str(), short_form, MAX_PATH);
        // On success the length leaves out the ending zero; when the buffer is too small it is the
        // size needed, so MAX_PATH or more means nothing usable was written. A short form equal to
        // the profile adds nothing and is left out.
        if (length > 0 && length < MAX_PATH && std::wstring(short_form, length) != profile)
            facts.short_profile = utf16_to_utf8(std::wstring(short_form, length));
    }
    // Under Wine the Linux side's environment is there too: the login is in
    // the home's path and in USER and LOGNAME.
    for (const wchar_t* name : {L"HOME", L"WINEHOMEDIR"}) {
        std::wstring value;
        if (get_env_wide(name, &value))
            for (const std::string& login : names_in_paths(utf16_to_utf8(value) + "/"))
                facts.login_names.push_back(login);
    }
    for (const wchar_t* name : {L"USER", L"LOGNAME"}) {
        std::wstring value;
        if (get_env_wide(name, &value) && !value.empty())
            facts.login_names.push_back(utf16_to_utf8(value));
    }
    return facts;
}
