// The Play page of the PC launcher: the first-time road, the disc, the rebuild offer and the play options.
#pragma once

void draw_play_page(float available_width);
