// The mod list merge, titles and the written file.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "config/mod_list.h"

namespace {

// Both lines begin with "#", the mark of a mod that is off, and LineRules checks that reading them
// back adds no entry.
const std::string header =
    "# Zarvel Brimlet mods, applied top to bottom: when two mods replace the same file, the\n"
    "# lower one wins. \"#\" in front of a folder name turns that mod off. (Saved by the launcher.)\n";

// Takes the place of the mods folder, so these tests need no real files: scan runs the real parser
// and merge, and the questions they ask are answered from these members.
struct Disk {
    std::vector<std::string> folders;              // in listing order
    std::map<std::string, std::string> mod_ini;    // folder -> mod.ini text
    std::vector<std::string> asked;                // every name whose existence was asked
    // The names in asked add up over calls, so a test that checks them scans once.
    std::vector<ModEntry> scan(const std::string& mods_ini) {
        ModFolderFacts facts;
        facts.folder_exists = [this](const std::string& name) {
            asked.push_back(name);
            return std::find(folders.begin(), folders.end(), name) != folders.end();
        };
        // The index adds an empty text for a folder without a mod.ini, and the title then falls
        // back to the folder name.
        facts.title_of = [this](const std::string& name) { return mod_title_from_text(mod_ini[name], name); };
        return merge_mod_list(parse_mod_lines(mods_ini), folders, facts);
    }
};

}  // namespace

// gtest finds PrintTo through the namespace of the argument's type, so it stands outside the
// unnamed namespace.
void PrintTo(const ModEntry& mod, std::ostream* out) {
    *out << "{" << mod.folder << ", " << mod.title << ", " << (mod.enabled ? "on" : "off") << "}";
}

TEST(ModList, FileOrderThenNewFoldersSwitchedOn) {
    Disk disk{{"A", "B", "C"}, {}, {}};
    // C keeps its place and is on, A keeps its place switched off, and B, which the text does not
    // name, is appended switched on.
    std::vector<ModEntry> mods = disk.scan("C\n# A\n");
    std::vector<ModEntry> expected = {{"C", "C", true}, {"A", "A", false}, {"B", "B", true}};
    EXPECT_EQ(mods, expected);
    EXPECT_EQ(mods_text(mods), header + "C\n# A\nB\n");
}

TEST(ModList, LineRules) {
    struct Case {
        std::string mods_ini;
        std::vector<ModEntry> expected;
    };
    const Case cases[] = {
        {" #   B\n", {{"B", "B", false}, {"A", "A", true}}},          // blanks around "#"
        {"#\tB\n", {{"A", "A", true}, {"B", "B", true}}},             // "\tB" is no folder; B comes from the listing
        {"Gone\nB\n", {{"B", "B", true}, {"A", "A", true}}},          // deleted mods vanish
        {"B\nB\n", {{"B", "B", true}, {"B", "B", true}, {"A", "A", true}}},
        {"B \n", {{"A", "A", true}, {"B", "B", true}}},               // trailing blank kept: no such folder
        {"\t  \n#\n#   \n", {{"A", "A", true}, {"B", "B", true}}},
        {"b\n", {{"A", "A", true}, {"B", "B", true}}},                // byte for byte: "b" is not "B"
        {"B\r\n# A\r\n", {{"B", "B", true}, {"A", "A", false}}},      // CRLF
        {header, {{"A", "A", true}, {"B", "B", true}}},               // the header lines name nothing
    };
    for (const Case& c : cases) {
        // A and B exist in every case, so a line that names neither leaves A and B in listing
        // order, both on.
        Disk disk{{"A", "B"}, {}, {}};
        EXPECT_EQ(disk.scan(c.mods_ini), c.expected) << c.mods_ini;
    }
}

TEST(ModList, DotFoldersOnlyWhenNamed) {
    Disk disk{{".git", ".hidden", "A"}, {}, {}};
    // Both dot folders are in the listing, but .git has no line and stays out.
    std::vector<ModEntry> expected = {{".hidden", ".hidden", true}, {"A", "A", true}};
    EXPECT_EQ(disk.scan(".hidden\n"), expected);
}

TEST(ModList, NamesThatAreNotOneFolderAreDroppedUnasked) {
    Disk disk{{"A"}, {}, {}};
    // The listing could never hold these; a hand-edited file must not reach outside mods\.
    std::vector<ModEntry> mods = disk.scan("..\n.\n..\\saves\nC:\\Windows\nsub/dir\nA\n");
    std::vector<ModEntry> expected = {{"A", "A", true}};
    EXPECT_EQ(mods, expected);
    // One question in all: the five bad names are dropped before the existence check, and A is not
    // asked about again when the listing is merged.
    EXPECT_EQ(disk.asked, std::vector<std::string>{"A"});
    for (const char* bad : {"..", ".", "a\\b", "a/b", "C:", "", "x:y"})
        EXPECT_FALSE(is_plain_folder_name(bad)) << bad;
    for (const char* good : {"A", ".hidden", "My Mod (v2)", "\xc3\xa9t\xc3\xa9", "..."})
        EXPECT_TRUE(is_plain_folder_name(good)) << good;
}

TEST(ModList, TitlesFromModIni) {
    // An empty name= line gives way to a later one. The key must match exactly, and blanks inside
    // the value are kept.
    const std::pair<std::string, std::string> cases[] = {
        {"name=\nname=Cool Mod\n", "Cool Mod"},
        {"Name=Cool\n", "folder"},
        {"name = Cool\n", "folder"},
        {"author=x\r\nname=Crlf Title\r\n", "Crlf Title"},
        {"name= spaced \n", " spaced "},
        {"", "folder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mod_title_from_text(c.first, "folder"), c.second) << c.first;
}

TEST(ModList, RoundTripThroughTheFile) {
    Disk disk{{"A", "B", "C"}, {{"B", "name=Bee\n"}}, {}};
    std::vector<ModEntry> first = disk.scan("# C\nB\n");
    // The written file holds no titles, so the second scan takes "Bee" from mod.ini again; the
    // order C, B, A and the off mark on C come from the file.
    std::vector<ModEntry> second = disk.scan(mods_text(first));
    EXPECT_EQ(first, second);
    EXPECT_EQ(second[1].title, "Bee");
}
