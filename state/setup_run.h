// A setup run from the launcher state: its inputs (the Switch SD cards
// found, the console keys file) and its start on setup_process.
#pragma once

#include <string>

#include "process/setup_commands.h"

SetupInputs setup_inputs_from_state();

// Fills sd_candidates, preselects the first when no root is chosen yet, and
// fills prod_keys_path from USERPROFILE when it is empty.
void scan_sd_cards();

// Start a run on setup_process: the log is reset, the script runs hidden with
// ZB_NOPAUSE=1, and setup_state / status_text say how the start went.
void start_setup();
void start_pc_setup(const std::wstring& disc_image_path);

// Stops the running build at once (the player has confirmed it): it ends as
// Stopped, not Failed.
void stop_build();
// Seconds on a steady clock; how long the running build has run.
double build_clock();
double build_seconds();
// "Stop the build? It has run 12 minutes." and the quit's question.
std::string stop_question_text(double seconds);
std::string quit_question_text(double seconds);

// build\launcher\last_setup.txt: the last setup command line, for the support file.
std::wstring last_setup_path();

// Marker left by a self-update: the Play page offers a rebuild while it exists.
std::wstring rebuild_marker_path();
// The rebuild after an update: the marker goes, then the PC build runs again
// from the disc image in baserom\.
void rebuild_from_baserom();
