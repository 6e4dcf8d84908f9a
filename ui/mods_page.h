// The Mods page: the mod list in its order, each switched on or off.
#pragma once

void draw_mods_page(float available_width);
