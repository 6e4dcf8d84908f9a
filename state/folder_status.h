// What the port folder holds (built game, disc in baserom, memory card, setup
// script), and the end of setup and game runs turned into state and message.
#pragma once

#include <cstdint>
#include <string>

#include "state/launcher_state.h"

struct SetupOutcome {
    SetupState state;
    const char* status_text;
};
// In the installer modes only the exit code counts; the PC build also needs the
// game. A build the player stopped was stopped, whatever its exit code.
SetupOutcome setup_outcome(LauncherMode mode, uint32_t exit_code, bool game_built, bool stopped = false);

void check_game_folder();
// The images whose last build failed: the finder lists them after the others.
void note_build_outcome(SetupState state, const std::wstring& disc);
bool last_build_failed_from(const std::wstring& disc);
// Once per frame before drawing (and every 50 ms while minimised).
void refresh_status();
