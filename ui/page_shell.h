// The frame layout: sidebar with navigation, banner, page area, footer.
#pragma once

#include <cstdint>
#include <vector>

#include "state/launcher_state.h"

struct NavEntry {
    Page page;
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

// A banner is decoded only up to 16384 pixels on a side (the largest
// Direct3D 11 texture), so a huge file never gets its pixel buffer.
bool banner_size_acceptable(uint32_t width, uint32_t height);

// How much of the banner (the picture, or the gradient in its place) is
// drawn: none while its file is being decoded, then rising to all of it
// over banner_fade_seconds from its arrival. Its place keeps its size all
// along: the page below never moves.
constexpr double banner_fade_seconds = 0.25;
float banner_alpha(bool pending, double arrived_at, double now);

// The banner's height for a window `height` tall at `scale`: 260 (scaled)
// while the page keeps page_room_wanted below it (from 1280 x 800 up, a
// Steam Deck's screen, where the Play page fits whole), shrinking with a
// smaller window down to a slim strip of 72.
constexpr float banner_full_height = 260, banner_slim_height = 72, page_room_wanted = 400;
float banner_height(float height, float scale);
// The page area below the banner: its top and height.
struct PageArea {
    float top, height;
};
PageArea page_area(float height, float scale);
// Two columns side by side from this page width (scaled) on; below it the
// right column goes under the left one, so no text breaks mid-word.
constexpr float two_columns_from = 720;
bool page_has_two_columns(float page_width, float scale);

const char* mode_line(LauncherMode mode);
const char* banner_subtitle(LauncherMode mode);

// The frame function: draws everything the user sees, once per frame.
void draw_ui(float width, float height);
// A button that opens another page, pressed with a pad or the keyboard: the
// page's first control takes the focus when it is drawn, as after LB/RB.
void open_page_by_button(Page page);
