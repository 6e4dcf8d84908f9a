// The frame layout: sidebar with navigation, banner, page area, footer.
#pragma once

#include <vector>

#include "core/launcher_state.h"

struct NavEntry {
    int page;
    const char* label;
};
// The entries the sidebar shows, in order; hidden entries take no room.
std::vector<NavEntry> navigation_entries(LauncherMode mode, bool update_known);

// Texture coordinates of the banner picture over a strip of strip_width x
// strip_height: the picture fills the width and is centred vertically.
struct BannerUv {
    float v0, v1;
};
BannerUv banner_uv(float strip_width, float strip_height, int picture_width, int picture_height);

const char* mode_line(LauncherMode mode);
const char* banner_subtitle(LauncherMode mode);
