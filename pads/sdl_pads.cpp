#include "pads/sdl_pads.h"

#include "pads/pad_libraries.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <vector>

namespace {

const int slot_count = 4;

void* open_through_sdl(uint32_t id) { return SDL_OpenGamepad((SDL_JoystickID)id); }

struct Pads {
    bool open = false;
    SDL_Gamepad* slots[slot_count] = {nullptr, nullptr, nullptr, nullptr};
    SDL_JoystickID ids[slot_count] = {0, 0, 0, 0};
    // The connected ids when the slots were last filled, and those whose
    // open failed then: they wait for the connected set to change.
    std::vector<SDL_JoystickID> seen;
    std::vector<SDL_JoystickID> failed;
    bool slot_freed = false;
    bool held_back = false;
    GamepadOpener opener = open_through_sdl;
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
    p.slot_freed = true;
}

bool in_a_slot(SDL_JoystickID id) {
    const Pads& p = pads();
    return std::find(p.ids, p.ids + slot_count, id) != p.ids + slot_count;
}

bool contains(const std::vector<SDL_JoystickID>& ids, SDL_JoystickID id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Fills free slots with connected controllers in connection order. Opening
// can take SDL long (a Switch pad's handshake waits for answers), so a pad
// that failed is not tried again until the connected set changes.
void fill_slots(std::vector<SDL_JoystickID> connected) {
    Pads& p = pads();
    if (connected != p.seen)
        p.failed.clear();
    p.seen = connected;
    p.slot_freed = false;
    for (SDL_JoystickID id : connected) {
        if (in_a_slot(id) || contains(p.failed, id))
            continue;
        int slot = (int)(std::find(p.slots, p.slots + slot_count, nullptr) - p.slots);
        if (slot == slot_count)
            break;  // a fifth controller waits for a free slot
        SDL_Gamepad* gamepad = static_cast<SDL_Gamepad*>(p.opener(id));
        if (!gamepad) {
            p.failed.push_back(id);
            continue;
        }
        p.slots[slot] = gamepad;
        p.ids[slot] = id;
    }
}

}  // namespace

bool open_pads(std::string* problem) {
    Pads& p = pads();
    if (p.open)
        return true;
    // The launcher has no SDL window: controllers count whichever window is in front.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL's default switches Bluetooth PlayStation pads into enhanced reports
    // as they open, which breaks DirectInput for the game until the pad is
    // switched off; "0" leaves every pad's report mode as it was.
    SDL_SetHint(SDL_HINT_JOYSTICK_ENHANCED_REPORTS, "0");
    if (!SDL_Init(SDL_INIT_GAMEPAD)) {
        *problem = SDL_GetError();
        return false;
    }
    keep_pad_libraries_loaded();
    p.open = true;
    update_pads();
    return true;
}

int add_pad_mappings(const std::string& text) {
    if (!pads().open)
        return -1;
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (start == text.size())
        return 0;
    SDL_IOStream* stream = SDL_IOFromConstMem(text.data() + start, text.size() - start);
    if (!stream)
        return -1;
    return SDL_AddGamepadMappingsFromIO(stream, true);
}

void close_pads() {
    Pads& p = pads();
    if (!p.open)
        return;
    for (int slot = 0; slot < slot_count; ++slot)
        if (p.slots[slot])
            free_slot(slot);
    SDL_Quit();
    GamepadOpener opener = p.opener;
    p = Pads();
    p.opener = opener;
}

bool pads_open() { return pads().open; }

void update_pads() {
    Pads& p = pads();
    if (!p.open)
        return;
    SDL_UpdateGamepads();
    // Nobody reads SDL's event queue: keep it empty.
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    for (int slot = 0; slot < slot_count; ++slot)
        if (p.slots[slot] && !SDL_GamepadConnected(p.slots[slot]))
            free_slot(slot);
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    if (!ids)
        return;
    // Instance ids grow with each connection: ascending ids are connection order.
    std::vector<SDL_JoystickID> connected(ids, ids + count);
    SDL_free(ids);
    std::sort(connected.begin(), connected.end());
    if (!p.held_back && (connected != p.seen || p.slot_freed))
        fill_slots(connected);
}

void hold_back_pads(bool held) {
    Pads& p = pads();
    if (held == p.held_back)
        return;
    p.held_back = held;
    if (held)
        for (int slot = 0; slot < slot_count; ++slot)
            if (p.slots[slot])
                free_slot(slot);
    p.seen.clear();  // opened again from scratch when let go
    p.failed.clear();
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
    word |= trigger_byte(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER)) << 16;
    word |= trigger_byte(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER)) << 24;
    reading->word = word;
    reading->stick_x = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTX);
    reading->stick_y = upwards(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTY));
    reading->right_stick_y = upwards(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_RIGHTY));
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

PadStyle sdl_pad_style(int slot) {
    const Pads& p = pads();
    if (slot < 0 || slot >= slot_count || !p.slots[slot])
        return PadStyle::xbox;
    switch (SDL_GetGamepadButtonLabel(p.slots[slot], SDL_GAMEPAD_BUTTON_SOUTH)) {
    case SDL_GAMEPAD_BUTTON_LABEL_CROSS:
        return PadStyle::playstation;
    case SDL_GAMEPAD_BUTTON_LABEL_B:
        return PadStyle::nintendo;
    default:
        return PadStyle::xbox;
    }
}

GamepadOpener set_gamepad_opener(GamepadOpener opener) {
    Pads& p = pads();
    GamepadOpener previous = p.opener;
    p.opener = opener ? opener : open_through_sdl;
    return previous;
}
