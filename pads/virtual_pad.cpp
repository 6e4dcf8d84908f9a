/*
 * Feeds made-up controller input to SDL through a virtual joystick. Attaching registers the device
 * and opens it, the setters write raw state through that open handle, and detaching closes and
 * removes it. SDL applies the written values at its next joystick update, so a reader sees them
 * only after that.
 */
#include "pads/virtual_pad.h"

#include <SDL3/SDL.h>

namespace {

// pad_script_names order, then the two triggers.
const SDL_GamepadButton script_buttons[14] = {
    SDL_GAMEPAD_BUTTON_SOUTH,         SDL_GAMEPAD_BUTTON_EAST,           SDL_GAMEPAD_BUTTON_WEST,
    SDL_GAMEPAD_BUTTON_NORTH,         SDL_GAMEPAD_BUTTON_LEFT_SHOULDER,  SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER,
    SDL_GAMEPAD_BUTTON_START,         SDL_GAMEPAD_BUTTON_BACK,           SDL_GAMEPAD_BUTTON_LEFT_STICK,
    SDL_GAMEPAD_BUTTON_RIGHT_STICK,   SDL_GAMEPAD_BUTTON_DPAD_UP,        SDL_GAMEPAD_BUTTON_DPAD_DOWN,
    SDL_GAMEPAD_BUTTON_DPAD_LEFT,     SDL_GAMEPAD_BUTTON_DPAD_RIGHT,
};
// These bits follow the 14 buttons in a held mask; triggers are axes in SDL, so they have no entry
// in the table.
const int left_trigger_bit = 14, right_trigger_bit = 15;

SDL_Joystick* joystick_of(const VirtualPad& pad) { return static_cast<SDL_Joystick*>(pad.joystick); }

// A virtual trigger's raw axis runs the whole range; the gamepad's 0..32767 is mapped onto it.
int16_t raw_trigger(uint8_t value) { return (int16_t)(value * 65535 / 255 - 32768); }

// Negating -32768 gives 32768, which int16_t cannot hold, so full down becomes 32767.
int16_t downwards(int16_t y) { return y == -32768 ? (int16_t)32767 : (int16_t)-y; }

}  // namespace

VirtualPad attach_virtual_pad(const std::string& name, std::string* problem, uint16_t vendor, uint16_t product) {
    VirtualPad pad;
    SDL_VirtualJoystickDesc desc;
    // Clears the description and records the struct's size, which SDL checks when attaching.
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;            // virtual axis i is gamepad axis i
    // The d-pad's right button has the highest index in script_buttons, so this count covers every
    // button the setter writes.
    desc.nbuttons = SDL_GAMEPAD_BUTTON_DPAD_RIGHT + 1;  // virtual button i is gamepad button i
    desc.name = name.c_str();
    desc.vendor_id = vendor;
    desc.product_id = product;
    SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    if (id == 0) {
        *problem = SDL_GetError();
        return pad;
    }
    SDL_Joystick* joystick = SDL_OpenJoystick(id);
    if (!joystick) {
        *problem = SDL_GetError();
        // The returned pad still has id 0, which detach_virtual_pad skips, so the device has to be
        // removed here.
        SDL_DetachVirtualJoystick(id);
        return pad;
    }
    pad.id = id;
    pad.joystick = joystick;
    return pad;
}

void detach_virtual_pad(VirtualPad* pad) {
    // Detaching resets the pad to id 0, so a second call ends here.
    if (pad->id == 0)
        return;
    SDL_CloseJoystick(joystick_of(*pad));
    SDL_DetachVirtualJoystick(pad->id);
    *pad = VirtualPad();
}

void set_virtual_pad_buttons(const VirtualPad& pad, uint32_t held) {
    SDL_Joystick* joystick = joystick_of(pad);
    if (!joystick)
        return;
    // Released buttons are written as well, which is what lets go of those held before. For 0x4001
    // the south button goes down, the other 13 go up, and the left trigger gets 32767 while the
    // right gets -32768.
    for (int i = 0; i < 14; ++i)
        SDL_SetJoystickVirtualButton(joystick, script_buttons[i], (held >> i) & 1);
    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFT_TRIGGER,
                               raw_trigger((held >> left_trigger_bit) & 1 ? 255 : 0));
    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER,
                               raw_trigger((held >> right_trigger_bit) & 1 ? 255 : 0));
}

void set_virtual_pad_axes(const VirtualPad& pad, uint8_t left_trigger, uint8_t right_trigger, int16_t stick_x,
                          int16_t stick_y) {
    SDL_Joystick* joystick = joystick_of(pad);
    if (!joystick)
        return;
    // Both setters write the triggers, so the later call decides. Each unit is 257 raw steps: 0
    // gives -32768, 128 gives 128 and 255 gives 32767. Buttons and the right stick keep their
    // state.
    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, raw_trigger(left_trigger));
    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, raw_trigger(right_trigger));
    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, stick_x);
    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTY, downwards(stick_y));
}
