// Direct3D 11 device, swap chain and render target of the launcher window.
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
