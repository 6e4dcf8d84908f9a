// The picture work done with WIC: the banner in, the screenshot out.
#pragma once

#include <string>

// Saves back buffer 0 as a PNG with opaque alpha; false when any step fails.
bool save_back_buffer_png(const std::wstring& file_name);
// Decodes launcher\banner.jpg into banner_texture; leaves it null on failure.
void load_banner(const std::wstring& path);
// At start-up the banner is only asked for: nothing of it (WIC's DLLs, the
// JPEG, the texture) comes before the first frame. Each later frame calls
// take_decoded_banner, which starts the decode on a thread of its own, then
// makes the texture once the pixels are there and starts the banner's
// fade-in at `now` (ImGui's time).
void ask_for_banner(const std::wstring& path);
void take_decoded_banner(double now);
// Waits for a decode still running and drops its pixels (a run that ends
// before the banner was taken).
void drop_banner_decode();
