// The test knob's script of controller buttons (ZB_TEST_PAD_SCRIPT): each
// line is "<frame> <names>"; from that frame on exactly the named buttons
// are held. Names are the button map's controller names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bit i of a held set is the button named pad_script_names[i].
extern const char* const pad_script_names[16];

struct PadScriptStep {
    int32_t frame = 0;
    uint32_t held = 0;
};

// The steps in file order. On a bad line (no frame number, an unknown name,
// a frame before the previous one) false, with the line and the reason in *error.
bool parse_pad_script(const std::string& text, std::vector<PadScriptStep>* steps, std::string* error);

// The buttons held at `frame`: those of the last step at or before it.
uint32_t pad_script_held_at(const std::vector<PadScriptStep>& steps, int32_t frame);
