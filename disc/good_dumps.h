// The port's list of good dumps, launcher\discs.txt: UTF-8 text, '#'
// comments, one record a line, fields separated by single spaces.
//   disc <ID> <revision> <size> <sha1> <name...>   a whole good dump
//   file <ID> <revision> <size> <sha1> <path...>   one file the build uses
// Unknown record kinds are skipped; a malformed line is skipped and named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GoodDump {
    std::string id;
    int revision = 0;
    uint64_t size = 0;
    std::string sha1;  // lower-case hex
    std::string name;  // a disc's name, or a file's path inside the disc
};

struct GoodDumps {
    std::vector<GoodDump> discs;
    std::vector<GoodDump> files;
    std::vector<std::string> skipped;  // "discs.txt line 7: ..." for each malformed line
};

GoodDumps parse_good_dumps(const std::string& text);

// Whether the list knows this ID and revision at all (a disc or a file record).
bool list_holds(const GoodDumps& dumps, const std::string& id, int revision);
// Its records for that ID and revision.
std::vector<GoodDump> discs_for(const GoodDumps& dumps, const std::string& id, int revision);
std::vector<GoodDump> files_for(const GoodDumps& dumps, const std::string& id, int revision);
