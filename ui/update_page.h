// The Update page: the newer release, its notes, the download and the apply.
#pragma once

#include <cstdint>
#include <string>

#include "process/launcher_mode.h"
#include "state/launcher_state.h"

void draw_update_page(float available_width);

// The Update page's texts, chosen by state.
const char* update_idle_hint(bool busy, bool has_download);
const char* update_restart_hint(LauncherMode mode);
std::string download_progress_text(int64_t bytes, int64_t total);
// After going back to `version`: what the restart asks for.
std::string went_back_hint(LauncherMode mode, const std::string& version);
// The version an update kept for "Go back", when it is not the one running
// ("" else); read from the folder only when the update's state changes.
const std::string& version_to_go_back_to();
// With no newer release known: what the release check found out.
std::string release_check_line(ReleaseCheck check, const std::string& version);
