/*
 * Turns the button map into text and back, and gives bindings the names a user sees. A binding
 * lives at its row number in two parallel arrays, keys and pads, and binding_actions ties that
 * number to the name in the file and to the defaults. Reading fills both arrays with defaults and
 * then lays the file's lines over them; writing rebuilds the whole text from the arrays, so
 * unrecognised lines in the old file are not carried over. Labels come from separate tables
 * indexed like pad_buttons and never reach the file.
 */
#include "config/button_map.h"

#include <cstring>

#include "base/paths.h"
#include "base/platform.h"
#include "base/text_lines.h"

// The position here is the index into Bindings, so reordering rows changes what every stored index
// means. Rows with a controller default must come first: the reader and the writer treat row <
// pad_binding_row_count (0 to 11) as the test for having one.
const BindingAction binding_actions[binding_row_count] = {
    {"A", "A", "J", "a"},
    {"B", "B", "K", "b"},
    {"X", "X", "L", "x"},
    {"Y", "Y", "I", "y"},
    {"Z", "Z", "P", "rightshoulder"},
    {"L", "L", "U", "lefttrigger"},
    {"R", "R", "O", "righttrigger"},
    {"START", "START", "Return", "start"},
    {"DPAD_UP", "D-pad up", "T", "dpup"},
    {"DPAD_DOWN", "D-pad down", "G", "dpdown"},
    {"DPAD_LEFT", "D-pad left", "F", "dpleft"},
    {"DPAD_RIGHT", "D-pad right", "H", "dpright"},
    {"STICK_UP", "Stick up", "W", nullptr},
    {"STICK_DOWN", "Stick down", "S", nullptr},
    {"STICK_LEFT", "Stick left", "A", nullptr},
    {"STICK_RIGHT", "Stick right", "D", nullptr},
    {"C_UP", "C-stick up", "Up", nullptr},
    {"C_DOWN", "C-stick down", "Down", nullptr},
    {"C_LEFT", "C-stick left", "Left", nullptr},
    {"C_RIGHT", "C-stick right", "Right", nullptr},
};

// The two style tables below are indexed by the same position, so a row added or moved here must
// be added or moved there too.
const PadButton pad_buttons[pad_button_count] = {
    {"a", "A (bottom)", 0x1000},
    {"b", "B (right)", 0x2000},
    {"x", "X (left)", 0x4000},
    {"y", "Y (top)", 0x8000},
    {"leftshoulder", "LB", 0x0100},
    {"rightshoulder", "RB", 0x0200},
    {"lefttrigger", "LT", 0},
    {"righttrigger", "RT", 0},
    {"start", "Start / Menu", 0x0010},
    {"back", "Back / View", 0x0020},
    {"leftstick", "Left stick press", 0x0040},
    {"rightstick", "Right stick press", 0x0080},
    {"dpup", "D-pad up", 0x0001},
    {"dpdown", "D-pad down", 0x0002},
    {"dpleft", "D-pad left", 0x0004},
    {"dpright", "D-pad right", 0x0008},
    {"none", "(none)", 0},
};


static const char* const controls_header =
    "# Button map for the PC version (saved by the launcher's Controls page). key.* = SDL key names,\n"
    "# pad.* = SDL controller buttons (a b x y leftshoulder rightshoulder lefttrigger righttrigger start\n"
    "# back leftstick rightstick dpup dpdown dpleft dpright) or none. Delete this file for the defaults.\n";

int binding_row(const std::string& name) {
    for (int row = 0; row < binding_row_count; ++row)
        if (name == binding_actions[row].name)
            return row;
    return -1;
}

void reset_bindings(Bindings& keys, Bindings& pads) {
    for (int row = 0; row < binding_row_count; ++row) {
        keys[row] = binding_actions[row].default_key;
        // A std::string may not be built from a null pointer, so the stick and C-stick rows get an
        // empty pad binding.
        pads[row] = binding_actions[row].default_pad ? binding_actions[row].default_pad : "";
    }
}

void parse_bindings(const std::string& text, Bindings& keys, Bindings& pads) {
    for (const std::string& line : split_lines(text)) {
        if (line.size() < 4)
            continue;
        bool is_key = line.compare(0, 4, "key.") == 0;
        bool is_pad = line.compare(0, 4, "pad.") == 0;
        size_t equals = line.find('=');
        if ((!is_key && !is_pad) || equals == std::string::npos || equals < 4)
            continue;
        // "pad.DPAD_UP=dpup" has its "=" at 11, so 7 characters from 4 give "DPAD_UP", row 8.
        // Blanks are not trimmed: "key.A =J" looks up "A " and is skipped.
        int row = binding_row(line.substr(4, equals - 4));
        if (row < 0)
            continue;
        // The value is stored unchecked, and a later line for the same row replaces an earlier
        // one. A pad line for a row from 12 up, such as pad.STICK_UP, is ignored.
        std::string value = line.substr(equals + 1);
        if (is_key)
            keys[row] = value;
        else if (row < pad_binding_row_count)
            pads[row] = value;
    }
}

// The header lines start with "#", so parse_bindings passes over them when this text is read back.
std::string bindings_text(const Bindings& keys, const Bindings& pads) {
    std::string text = controls_header;
    for (int row = 0; row < binding_row_count; ++row)
        text += std::string("key.") + binding_actions[row].name + "=" + keys[row] + "\n";
    for (int row = 0; row < pad_binding_row_count; ++row)
        text += std::string("pad.") + binding_actions[row].name + "=" + pads[row] + "\n";
    return text;
}


std::string key_display_name(const std::string& binding) { return binding == "Return" ? "Enter" : binding; }

namespace {

// pad_buttons order; the Xbox labels are the table's own.
const char* const playstation_labels[pad_button_count] = {
    "Cross (bottom)", "Circle (right)", "Square (left)", "Triangle (top)", "L1", "R1", "L2", "R2", "Options",
    "Create / Share", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
const char* const nintendo_labels[pad_button_count] = {
    "B (bottom)", "A (right)", "Y (left)", "X (top)", "L", "R", "ZL", "ZR", "+ (Plus)",
    "- (Minus)", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

const char* pad_button_label(int index, PadStyle style) {
    if (index < 0 || index >= pad_button_count)
        return "";
    // A null entry means the style has no wording of its own and the pad_buttons label is used.
    // Index 2 ("x") is "Square (left)" on PlayStation and "Y (left)" on Nintendo, while index 10
    // is "Left stick press" on all three.
    const char* label = style == PadStyle::playstation ? playstation_labels[index]
                        : style == PadStyle::nintendo  ? nintendo_labels[index]
                                                       : nullptr;
    return label ? label : pad_buttons[index].label;
}

std::string pad_display_name(const std::string& binding, PadStyle style) {
    for (int i = 0; i < pad_button_count; ++i)
        if (binding == pad_buttons[i].name)
            return pad_button_label(i, style);
    // A name outside the table, the empty string included, is shown as it is.
    return binding;
}

void read_bindings_file(Bindings& keys, Bindings& pads) {
    // The reset must come before the parse, which touches just the rows the text names; a row the
    // file leaves out would otherwise keep the caller's old value.
    reset_bindings(keys, pads);
    parse_bindings(read_whole_file(root_path(L"saves\\controls.ini")), keys, pads);
}

bool write_bindings_file(const Bindings& keys, const Bindings& pads) {
    // The folder has to be there before the file can be written into it. The result reported is
    // that of the write alone.
    create_folder(root_path(L"saves"));
    return write_file_replacing(root_path(L"saves\\controls.ini"), bindings_text(keys, pads));
}
