#include "process/sd_cards.h"

#include "base/platform.h"
#include "base/text.h"

std::vector<std::wstring> find_sd_candidates(const DriveFacts& facts) {
    std::vector<std::wstring> candidates;
    for (int bit = 2; bit <= 25; ++bit) {  // A: and B: are never looked at
        if (!(facts.present_mask & (1u << bit)))
            continue;
        // Bit 4 gives L'A' + 4, so the root is "E:\".
        std::wstring root = std::wstring(1, (wchar_t)(L'A' + bit)) + L":\\";
        // The type is asked before any folder, so network and optical drives are skipped without a
        // file access.
        unsigned type = facts.type_of(root);
        if (type != drive_removable && type != drive_fixed)
            continue;
        // A fixed disk with only a "switch" folder is somebody's PC folder, not a card.
        if (facts.exists(root + L"atmosphere") || (type == drive_removable && facts.exists(root + L"switch")))
            candidates.push_back(root);
    }
    return candidates;
}

bool is_sd_card_folder(const std::wstring& folder) {
    return path_exists(joined(folder, L"atmosphere")) || path_exists(joined(folder, L"switch"));
}
