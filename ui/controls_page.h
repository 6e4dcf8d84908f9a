// The Controls page: the button map with key and controller capture.
#pragma once

void draw_controls_page(float available_width);
