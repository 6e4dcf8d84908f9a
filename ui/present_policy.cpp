#include "ui/present_policy.h"

AfterPresent after_present_result(uint32_t result) {
    switch (result) {
    case present_occluded: return AfterPresent::wait_occluded;
    case present_device_removed:
    case present_device_reset: return AfterPresent::recreate_device;
    default:
        // Other failures: the next frame tries again, after a pause, so a
        // failing Present never spins a core.
        return (result & 0x80000000u) ? AfterPresent::pause : AfterPresent::go_on;
    }
}
