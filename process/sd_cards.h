// Finds Switch SD cards (drives with an "atmosphere" or "switch" folder) and
// the usual place of the console keys file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr unsigned drive_removable = 2;
constexpr unsigned drive_fixed = 3;

struct DriveFacts {
    uint32_t present_mask;                                   // bit 0 = A:
    std::function<unsigned(const std::wstring&)> type_of;    // of a root like L"E:\\"
    std::function<bool(const std::wstring&)> exists;         // file or folder
};
// Roots from C: to Z: that look like a Switch SD card, in drive-letter order.
std::vector<std::wstring> find_sd_candidates(const DriveFacts& facts);

// A hand-picked folder counts when it holds "atmosphere" or "switch", whatever the drive.
bool is_sd_card_folder(const std::wstring& folder);
