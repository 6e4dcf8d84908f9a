// The setup script's command lines for the PC build and the Switch and
// Android installers.
#pragma once

#include <cstdint>
#include <string>

#include "process/launcher_mode.h"

// Quotes one argument by the Windows rules (a run of backslashes before a
// quote is doubled, an embedded quote escaped), so no value can leave its
// argument. A path ending in "\" gets a "." first: "E:\" becomes "E:\.".
std::wstring quote_argument(const std::wstring& path);
// The same quoting without the "." rule: the value arrives exactly.
std::wstring quote_exact(const std::wstring& value);

struct SetupInputs {
    int32_t mode = SwitchInstaller;  // SwitchInstaller, anything else Android
    std::wstring script_path;
    std::wstring disc_image_path;
    std::wstring sd_root;
    bool copy_disc_to_sd = true;
    bool home_icon = false;
    std::wstring prod_keys_path;
    bool use_own_icon = false;
    std::wstring icon_path;
    bool install_on_phone = true;
};

std::wstring installer_setup_command(const SetupInputs& inputs);
std::wstring pc_setup_command(const std::wstring& script_path, const std::wstring& disc_image_path);
