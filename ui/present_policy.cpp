#include "ui/present_policy.h"

AfterPresent after_present_result(uint32_t result) {
    switch (result) {
    case present_occluded: return AfterPresent::wait_occluded;
    case present_device_removed:
    case present_device_reset: return AfterPresent::recreate_device;
    default: return AfterPresent::go_on;  // other failures: the next frame tries again
    }
}
