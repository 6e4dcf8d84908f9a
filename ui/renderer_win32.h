// Direct3D 11 device, swap chain and render target of the launcher window,
// plus the picture work done with WIC (banner in, screenshot out).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// HARDWARE first, then WARP. False when neither gives a device.
bool create_device(HWND window);
void create_render_target();
void release_render_target();
// Description of the device's adapter, or empty.
std::string read_adapter_name();
// Saves back buffer 0 as a PNG with opaque alpha; false when any step fails.
bool save_back_buffer_png(const std::wstring& file_name);
// Decodes launcher\banner.jpg into banner_texture; leaves it null on failure.
void load_banner(const std::wstring& path);
// At start-up the JPEG is decoded on a thread of its own while the window
// and the device are made; the texture follows once the device is there.
void start_banner_decode(const std::wstring& path);
void finish_banner_decode();
