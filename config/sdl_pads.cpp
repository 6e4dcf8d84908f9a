/*
 * Keeps up to four SDL gamepads in fixed slots and turns their state into the capture's pad word
 * and stick values. Opening starts SDL, adds the extra mappings and runs a first update, so
 * connected pads hold slots on return. Later updates refresh SDL's state, free the slots of
 * departed pads and then fill empty ones. Reads look just at the slots, so they show the state as
 * of the last update. All functions share one Pads record and belong on the thread that started
 * SDL.
 */
#include "config/sdl_pads.h"

#include <SDL3/SDL.h>

#include <algorithm>

#include "config/text_lines.h"

namespace {

const int slot_count = 4;

// slots and ids change together: a free slot has a null pointer and id 0, a taken one an open
// gamepad and its instance id.
struct Pads {
    bool open = false;
    SDL_Gamepad* slots[slot_count] = {nullptr, nullptr, nullptr, nullptr};
    SDL_JoystickID ids[slot_count] = {0, 0, 0, 0};
};

Pads& pads() {
    static Pads instance;
    return instance;
}

struct ButtonBit {
    SDL_GamepadButton button;
    uint32_t bit;
};
// The capture's word keeps XInput's button bits.
const ButtonBit button_bits[] = {
    {SDL_GAMEPAD_BUTTON_DPAD_UP, 0x0001},       {SDL_GAMEPAD_BUTTON_DPAD_DOWN, 0x0002},
    {SDL_GAMEPAD_BUTTON_DPAD_LEFT, 0x0004},     {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, 0x0008},
    {SDL_GAMEPAD_BUTTON_START, 0x0010},         {SDL_GAMEPAD_BUTTON_BACK, 0x0020},
    {SDL_GAMEPAD_BUTTON_LEFT_STICK, 0x0040},    {SDL_GAMEPAD_BUTTON_RIGHT_STICK, 0x0080},
    {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, 0x0100}, {SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, 0x0200},
    {SDL_GAMEPAD_BUTTON_SOUTH, 0x1000},         {SDL_GAMEPAD_BUTTON_EAST, 0x2000},
    {SDL_GAMEPAD_BUTTON_WEST, 0x4000},          {SDL_GAMEPAD_BUTTON_NORTH, 0x8000},
};

// SDL's triggers run 0..32767; the word holds 0..255.
uint32_t trigger_byte(int16_t value) { return value <= 0 ? 0 : (uint32_t)(value * 255 + 16383) / 32767; }

// SDL's sticks grow downwards; XInput's y grows upwards.
int16_t upwards(int16_t value) { return value == -32768 ? (int16_t)32767 : (int16_t)-value; }

void free_slot(int slot) {
    Pads& p = pads();
    SDL_CloseGamepad(p.slots[slot]);
    p.slots[slot] = nullptr;
    p.ids[slot] = 0;
}

// Free slots hold id 0, which SDL reserves for an invalid joystick, so a connected controller's id
// cannot match one by accident.
bool in_a_slot(SDL_JoystickID id) {
    const Pads& p = pads();
    return std::find(p.ids, p.ids + slot_count, id) != p.ids + slot_count;
}

}  // namespace

bool open_pads(const std::string& mappings_text, int* skipped, std::string* problem) {
    Pads& p = pads();
    *skipped = 0;
    // A repeated call succeeds without looking at its mappings; they count again after close_pads.
    if (p.open)
        return true;
    // The launcher has no SDL window: controllers count whichever window is in front.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!SDL_Init(SDL_INIT_GAMEPAD)) {
        *problem = SDL_GetError();
        return false;
    }
    // Must be set before update_pads below, which returns at once while this is false.
    p.open = true;
    for (const std::string& line : split_lines(mappings_text)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // SDL takes a C string, so a line with an embedded NUL would be cut short there; it is
        // counted as skipped instead. A negative result is SDL's refusal, while 0 means an
        // existing mapping was updated.
        if (line.find('\0') != std::string::npos || SDL_AddGamepadMapping(line.c_str() + start) < 0)
            *skipped += 1;
    }
    update_pads();
    return true;
}

void close_pads() {
    Pads& p = pads();
    if (!p.open)
        return;
    // Gamepads are closed before SDL_Quit, after which their pointers are no longer valid.
    for (int slot = 0; slot < slot_count; ++slot)
        if (p.slots[slot])
            free_slot(slot);
    SDL_Quit();
    p.open = false;
}

bool pads_open() { return pads().open; }

void update_pads() {
    Pads& p = pads();
    if (!p.open)
        return;
    SDL_UpdateGamepads();
    // Nobody reads SDL's event queue: keep it empty.
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    // Slots are freed before new pads are placed, so a controller can take over a departed one's
    // slot in the same update.
    for (int slot = 0; slot < slot_count; ++slot)
        if (p.slots[slot] && !SDL_GamepadConnected(p.slots[slot]))
            free_slot(slot);
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    if (!ids)
        return;
    // Instance ids grow with each connection: ascending ids are connection order.
    std::sort(ids, ids + count);
    for (int i = 0; i < count; ++i) {
        if (in_a_slot(ids[i]))
            continue;
        // The lowest free slot is taken and the others do not move: if the pad in slot 1 leaves,
        // the next newcomer gets 1 while 0 and 2 stay put.
        int slot = (int)(std::find(p.slots, p.slots + slot_count, nullptr) - p.slots);
        if (slot == slot_count)
            break;  // a fifth controller waits for a free slot
        SDL_Gamepad* gamepad = SDL_OpenGamepad(ids[i]);
        // The slot stays free and the id unrecorded, so the next update tries this controller
        // again.
        if (!gamepad)
            continue;
        p.slots[slot] = gamepad;
        p.ids[slot] = ids[i];
    }
    // The id array belongs to the caller. The loop leaves by break, not return, so that this line
    // is reached with full slots too.
    SDL_free(ids);
}

bool sdl_read_pad(int slot, PadReading* reading) {
    const Pads& p = pads();
    if (slot < 0 || slot >= slot_count || !p.slots[slot])
        return false;
    SDL_Gamepad* gamepad = p.slots[slot];
    uint32_t word = 0;
    for (const ButtonBit& entry : button_bits)
        if (SDL_GetGamepadButton(gamepad, entry.button))
            word |= entry.bit;
    // trigger_byte rounds to the nearest step: 16384 gives (16384 * 255 + 16383) / 32767 = 128,
    // and a full 32767 gives 255. The result fits 8 bits, so the left trigger cannot spill into
    // the right one's.
    word |= trigger_byte(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER)) << 16;
    word |= trigger_byte(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER)) << 24;
    reading->word = word;
    reading->stick_x = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTX);
    // Negating -32768 does not fit 16 bits, so upwards turns it into 32767.
    reading->stick_y = upwards(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTY));
    return true;
}

std::vector<std::string> connected_pad_names() {
    std::vector<std::string> names;
    const Pads& p = pads();
    for (SDL_Gamepad* gamepad : p.slots) {
        if (!gamepad)
            continue;
        const char* name = SDL_GetGamepadName(gamepad);
        names.push_back(name && *name ? name : "Controller");
    }
    return names;
}
