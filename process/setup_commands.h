// The setup script's command lines for the PC build and the Switch and
// Android installers, and the start of a setup run.
#pragma once

#include <string>

#include "state/launcher_state.h"

// Quotes one argument by the Windows rules (a run of backslashes before a
// quote is doubled, an embedded quote escaped), so no value can leave its
// argument. A path ending in "\" gets a "." first: "E:\" becomes "E:\.".
std::wstring quote_argument(const std::wstring& path);
// The same quoting without the "." rule: the value arrives exactly.
std::wstring quote_exact(const std::wstring& value);

struct SetupInputs {
    int32_t mode = 1;  // 1 Switch, anything else Android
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
SetupInputs setup_inputs_from_state();

std::wstring installer_setup_command(const SetupInputs& inputs);
std::wstring pc_setup_command(const std::wstring& script_path, const std::wstring& disc_image_path);

// Start a run on setup_process: the log is reset, the script runs hidden with
// ZB_NOPAUSE=1, and setup_state / status_text say how the start went.
void start_setup();
void start_pc_setup(const std::wstring& disc_image_path);

// Marker left by a self-update: the Play page offers a rebuild while it exists.
std::wstring rebuild_marker_path();
// The rebuild after an update: the marker goes, then the PC build runs again
// from the disc image in baserom\.
void rebuild_from_baserom();
