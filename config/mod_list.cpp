/*
 * Builds the ordered mod list from mods.ini and the folders on disk, and writes it back. Text is
 * parsed into raw lines, which the merge filters against the disk and extends with folders the
 * file does not mention. The merge reaches the disk through two callables, so its rules can run on
 * made-up facts. List order matters throughout, as it is the order in which mods are applied.
 */
#include "config/mod_list.h"

#include <algorithm>

#include "base/paths.h"
#include "base/platform.h"
#include "base/text_lines.h"

bool operator==(const ModEntry& a, const ModEntry& b) {
    return a.folder == b.folder && a.title == b.title && a.enabled == b.enabled;
}

std::vector<ModLine> parse_mod_lines(const std::string& text) {
    std::vector<ModLine> lines;
    for (const std::string& raw : split_lines(text)) {
        size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        bool enabled = true;
        // "#  B" gives folder "B", switched off, while a line of just "#" and spaces gives
        // nothing.
        if (raw[start] == '#') {
            enabled = false;
            // Only blanks after the "#": "#\tB" names a folder starting with a tab.
            start = raw.find_first_not_of(' ', start + 1);
            if (start == std::string::npos)
                continue;
        }
        lines.push_back({raw.substr(start), enabled});  // trailing characters stay
    }
    return lines;
}

bool is_plain_folder_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of("\\/:") == std::string::npos;
}

std::string mod_title_from_text(const std::string& text, const std::string& folder) {
    // The size test passes over "name=" without a value, so a later line with one can still supply
    // the title; failing that, the folder name serves.
    for (const std::string& line : split_lines(text))
        if (line.size() > 5 && line.compare(0, 5, "name=") == 0)
            return line.substr(5);
    return folder;
}

// With lines "# B" and "A" and folders A, B and C, the result is B off, A on, C on: the file's
// order is kept and newcomers go to the end.
std::vector<ModEntry> merge_mod_list(const std::vector<ModLine>& lines, const std::vector<std::string>& listed_folders,
                                     const ModFolderFacts& facts) {
    std::vector<ModEntry> mods;
    std::vector<std::string> listed;
    for (const ModLine& line : lines) {
        // The name is checked before folder_exists, which joins it into a path.
        if (!is_plain_folder_name(line.folder) || !facts.folder_exists(line.folder))
            continue;
        listed.push_back(line.folder);
        mods.push_back({line.folder, facts.title_of(line.folder), line.enabled});
    }
    for (const std::string& folder : listed_folders) {
        if (folder.empty() || folder[0] == '.')
            continue;
        if (std::find(listed.begin(), listed.end(), folder) != listed.end())
            continue;
        mods.push_back({folder, facts.title_of(folder), true});
    }
    return mods;
}

// parse_mod_lines reads these two header lines back as switched-off entries. The merge drops them:
// the first contains a ":", and the second contains quotation marks, which no Windows folder name
// can have.
std::string mods_text(const std::vector<ModEntry>& mods) {
    std::string text =
        "# Zarvel Brimlet mods, applied top to bottom: when two mods replace the same file, the\n"
        "# lower one wins. \"#\" in front of a folder name turns that mod off. (Saved by the launcher.)\n";
    for (const ModEntry& mod : mods)
        text += (mod.enabled ? "" : "# ") + mod.folder + "\n";
    return text;
}

static std::wstring mod_folder_path(const std::string& folder) { return root_path(L"mods\\" + utf8_to_utf16(folder)); }

std::string mod_title(const std::string& folder) {
    return mod_title_from_text(read_whole_file(mod_folder_path(folder) + L"\\mod.ini"), folder);
}

std::vector<ModEntry> read_mod_list() {
    std::vector<ModLine> lines = parse_mod_lines(read_whole_file(root_path(L"mods\\mods.ini")));
    std::vector<std::string> folders;
    // The listing may hold names such as "." and ".."; merge_mod_list leaves out whatever starts
    // with a dot.
    for (const FolderEntry& entry : list_folder(root_path(L"mods\\*")))
        if (entry.is_folder)
            folders.push_back(utf16_to_utf8(entry.name));
    ModFolderFacts facts;
    facts.folder_exists = [](const std::string& folder) { return folder_exists(mod_folder_path(folder)); };
    facts.title_of = mod_title;
    return merge_mod_list(lines, folders, facts);
}

bool write_mod_list(const std::vector<ModEntry>& mods) {
    create_folder(root_path(L"mods"));
    return write_file_replacing(root_path(L"mods\\mods.ini"), mods_text(mods));
}
