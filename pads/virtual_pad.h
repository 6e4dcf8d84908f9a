// A virtual game controller through SDL's virtual joystick driver: the test
// knob's pad, and the tests' own controllers. SDL must be open (open_pads).
#pragma once

#include <cstdint>
#include <string>

struct VirtualPad {
    uint32_t id = 0;  // SDL's joystick id; 0 when not attached
    void* joystick = nullptr;
};

// Attaches one controller named `name`; an id of 0 and *problem on failure.
// A vendor and product id make SDL treat it as that maker's pad (its type
// and button labels); 0 and 0 give a plain Xbox-style pad.
VirtualPad attach_virtual_pad(const std::string& name, std::string* problem, uint16_t vendor = 0,
                              uint16_t product = 0);
void detach_virtual_pad(VirtualPad* pad);

// Holds exactly the buttons of `held` (bits as in pad_script_names); a
// named trigger is held all the way.
void set_virtual_pad_buttons(const VirtualPad& pad, uint32_t held);
// The triggers (0..255) and the left stick, in XInput's range and directions.
void set_virtual_pad_axes(const VirtualPad& pad, uint8_t left_trigger, uint8_t right_trigger, int16_t stick_x,
                          int16_t stick_y);
