// The Install page of the Switch and Android installers: the disc, the SD card or phone, the icon and the build.
#pragma once

void draw_install_page(float available_width);
