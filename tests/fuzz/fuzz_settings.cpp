// libFuzzer target: the settings loader and writer never crash, and a saved
// record loads back unchanged whenever the format can hold it (a value that
// ends in CR cannot: the loader drops one CR before each LF).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    GameSettings first = parse_settings(text);
    for (const auto& pair : first.extra_entries)
        if (!pair.second.empty() && pair.second.back() == '\r')
            return 0;
    std::string written = settings_text(first);
    GameSettings second = parse_settings(written);
    if (!(first == second) || settings_text(second) != written)
        abort();
    return 0;
}
