// The About page: the version, the folders, the support file and the rebuild.
#pragma once

void draw_about_page(float available_width);
