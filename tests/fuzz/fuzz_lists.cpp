// libFuzzer target: the small files the launcher reads besides the three
// configuration files: the port's list of good dumps, the kept disc checks
// (which must parse back exactly what they write) and the test pad's script.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "disc/disc_hash_cache.h"
#include "disc/good_dumps.h"
#include "pads/pad_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    GoodDumps dumps = parse_good_dumps(text);
    for (const std::vector<GoodDump>* records : {&dumps.discs, &dumps.files})
        for (const GoodDump& dump : *records)
            if (dump.id.size() != 6 || dump.revision < 0 || dump.revision > 255 || dump.sha1.size() != 40)
                abort();

    std::vector<CachedImage> kept = parse_disc_cache(text);
    std::string written = disc_cache_text(kept);
    if (disc_cache_text(parse_disc_cache(written)) != written)
        abort();  // what the launcher writes, it reads back as it was

    std::vector<PadScriptStep> steps;
    std::string error;
    if (parse_pad_script(text, &steps, &error)) {
        for (size_t i = 1; i < steps.size(); ++i)
            if (steps[i].frame < steps[i - 1].frame)
                abort();
    } else if (!steps.empty() || error.empty()) {
        abort();  // a refused script gives no pad, and says why
    }
    return 0;
}
