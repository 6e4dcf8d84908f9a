// libFuzzer target: the mod list lines, titles and merge. The fuzzer's bytes
// are split in two: mods.ini and a mod.ini.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/mod_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t cut = all.find('\x01');
    std::string mods_ini = all.substr(0, cut);
    std::string mod_ini = cut == std::string::npos ? "" : all.substr(cut + 1);
    ModFolderFacts facts;
    // Every plain name "exists", so the merge sees all of them.
    facts.folder_exists = [](const std::string& name) {
        if (!is_plain_folder_name(name))
            abort();  // names that are not one folder never reach the disk
        return true;
    };
    facts.title_of = [&](const std::string& name) { return mod_title_from_text(mod_ini, name); };
    std::vector<ModEntry> mods = merge_mod_list(parse_mod_lines(mods_ini), {"A", ".x"}, facts);
    mods_text(mods);
    return 0;
}
