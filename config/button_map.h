// saves\controls.ini: the keyboard and controller button map, and the name
// vocabulary (SDL key names, SDL controller button names) it is written in.
#pragma once

#include <cstdint>
#include <string>

constexpr int binding_row_count = 20;
constexpr int pad_binding_row_count = 12;  // rows 13 to 20 have no controller binding

struct BindingAction {
    const char* name;         // key in the file
    const char* label;        // the page's "GameCube" column
    const char* default_key;
    const char* default_pad;  // null for rows 13 to 20
};
extern const BindingAction binding_actions[binding_row_count];

struct PadButton {
    const char* name;
    const char* label;
    uint32_t mask;  // XInput button bit; 0 for the triggers and "none"
};
constexpr int pad_button_count = 17;
extern const PadButton pad_buttons[pad_button_count];

// How a pad's buttons are printed. The names in the file stay SDL's
// positional ones ("a" is always the bottom face button); only the labels
// shown follow the pad in hand.
enum class PadStyle { xbox, playstation, nintendo };
// The label of pad_buttons[index] as printed on a pad of that style.
const char* pad_button_label(int index, PadStyle style);

using Bindings = std::string[binding_row_count];

// The row index of a binding name ("A", "DPAD_UP", ...), or -1.
int binding_row(const std::string& name);

void reset_bindings(Bindings& keys, Bindings& pads);
// Applies the file's lines over the bindings as they are.
void parse_bindings(const std::string& text, Bindings& keys, Bindings& pads);
std::string bindings_text(const Bindings& keys, const Bindings& pads);

std::string key_display_name(const std::string& binding);  // "Return" shows as "Enter"
// The pad_buttons label for the style, or the binding as stored.
std::string pad_display_name(const std::string& binding, PadStyle style = PadStyle::xbox);

// The file halves, in the port folder: the defaults with the file's lines
// over them; the file is written whole or not at all (false: not written).
void read_bindings_file(Bindings& keys, Bindings& pads);
bool write_bindings_file(const Bindings& keys, const Bindings& pads);
