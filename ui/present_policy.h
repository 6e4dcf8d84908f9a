// What the frame loop does after Present, decided from its result alone so
// the rule is tested without a GPU (Wine never reports occlusion).
#pragma once

#include <cstdint>

// The DXGI results that matter here, as numbers (no DXGI header needed).
constexpr uint32_t present_ok = 0;
constexpr uint32_t present_occluded = 0x087A0001;        // DXGI_STATUS_OCCLUDED
constexpr uint32_t present_device_removed = 0x887A0005;  // DXGI_ERROR_DEVICE_REMOVED
constexpr uint32_t present_device_reset = 0x887A0007;    // DXGI_ERROR_DEVICE_RESET

enum class AfterPresent {
    go_on,           // shown: the next frame follows at the display's rate
    wait_occluded,   // nobody can see the window: sleep, then only test-present
    recreate_device, // the device is gone: make a new one (or give up)
    pause,           // another failure: sleep as when occluded, then present again
};
AfterPresent after_present_result(uint32_t result);

// While occluded, frames (and with them the status, child ends and the
// automation) go on at this slower pace instead of spinning a core.
constexpr int occluded_frame_pause_ms = 100;
