// The page functions draw_ui calls for the current page.
#pragma once

#include <cstdint>
#include <string>

#include "state/launcher_state.h"

void draw_play_page(float available_width);
void draw_install_page(float available_width);
void draw_graphics_page(float available_width);
void draw_game_page(float available_width);
void draw_about_page(float available_width);
void draw_mods_page(float available_width);
void draw_controls_page(float available_width);
void draw_update_page(float available_width);

// The Update page's texts, chosen by state.
const char* update_idle_hint(bool busy, bool has_download);
const char* update_restart_hint(LauncherMode mode);
std::string download_progress_text(int64_t bytes, int64_t total);
