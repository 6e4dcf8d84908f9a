// mods\mods.ini merged with the folders of mods\: order and on/off of mods.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ModEntry {
    std::string folder;  // sub-folder of mods\, UTF-8
    std::string title;   // name= of its mod.ini, or the folder name
    bool enabled = true;
};

bool operator==(const ModEntry& a, const ModEntry& b);

// A line of mods.ini as read: the folder name and whether "#" turned it off.
struct ModLine {
    std::string folder;
    bool enabled;
};
// Lines with a name, in file order (blank and "#"-only lines are skipped).
std::vector<ModLine> parse_mod_lines(const std::string& text);

// A name from mods.ini is joined into a path below mods\: only a plain
// folder name counts (no '\', '/', ':', not "." or "..").
bool is_plain_folder_name(const std::string& name);

// The title from a mod.ini text: the first "name=" line with a value.
std::string mod_title_from_text(const std::string& text, const std::string& folder);

// The merge: listed lines whose folder exists, then new folders from the
// listing (not starting with ".", not listed), switched on.
struct ModFolderFacts {
    std::function<bool(const std::string&)> folder_exists;
    std::function<std::string(const std::string&)> title_of;
};
std::vector<ModEntry> merge_mod_list(const std::vector<ModLine>& lines, const std::vector<std::string>& listed_folders,
                                     const ModFolderFacts& facts);

std::string mods_text(const std::vector<ModEntry>& mods);

// The file halves, in the port folder: mods.ini merged with mods\'s
// folders; the file is written whole or not at all (false: not written).
std::vector<ModEntry> read_mod_list();
std::string mod_title(const std::string& folder);
bool write_mod_list(const std::vector<ModEntry>& mods);
