// The Graphics and Game pages: the game's settings file as selectors, sliders and switches.
#pragma once

void draw_graphics_page(float available_width);
void draw_game_page(float available_width);
