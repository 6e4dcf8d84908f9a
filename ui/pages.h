// The page functions draw_ui calls for the current page.
#pragma once

void draw_play_page(float available_width);
void draw_graphics_page(float available_width);
void draw_game_page(float available_width);
void draw_about_page(float available_width);
void draw_mods_page(float available_width);
void draw_controls_page(float available_width);
