// libFuzzer target: the button map loader and writer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/button_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Bindings keys, pads;
    reset_bindings(keys, pads);
    parse_bindings(text, keys, pads);
    std::string written = bindings_text(keys, pads);
    Bindings keys2, pads2;
    reset_bindings(keys2, pads2);
    parse_bindings(written, keys2, pads2);
    // Values holding a LF or ending in CR cannot survive a line format; all others must.
    for (int row = 0; row < binding_row_count; ++row) {
        bool representable = keys[row].find('\n') == std::string::npos &&
                             (keys[row].empty() || keys[row].back() != '\r');
        if (representable && keys[row] != keys2[row])
            abort();
        key_display_name(keys[row]);
        pad_display_name(pads[row]);
    }
    return 0;
}
