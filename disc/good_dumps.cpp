/*
 * Turns the text of the dump list into records and answers lookups by ID and revision.
 * parse_good_dumps goes through the lines and parse_record checks each one that is neither blank
 * nor a comment; a good record lands in the disc or the file list, a bad one leaves a message in
 * skipped. The lookups then scan those lists from the front and hand back copies.
 */
#include "disc/good_dumps.h"

#include "base/text.h"
#include "base/text_lines.h"

namespace {

bool lower_hex(const std::string& text, size_t length) {
    if (text.size() != length)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// "disc K4WM2T 0 1459978240 <sha1> Zarvel Brimlet (USA)": the fields split at
// single spaces, the last one taking the rest of the line.
bool parse_record(const std::string& line, std::string* kind, GoodDump* dump, std::string* why) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Only five fields are split off, so a name such as "Zarvel Brimlet (USA)" keeps its spaces.
    // start ends up at the name's first character, or at the line's end when the line is too
    // short.
    while (fields.size() < 5) {
        size_t space = line.find(' ', start);
        if (space == std::string::npos) {
            fields.push_back(line.substr(start));
            start = line.size();
            break;
        }
        fields.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    *kind = fields[0];
    if (*kind != "disc" && *kind != "file")
        return true;  // another kind of record: not ours to judge
    // A line that ends in a space after the SHA-1 has its five fields but leaves start at the
    // line's end, so an empty name is refused too.
    if (fields.size() < 5 || start >= line.size())
        return *why = "expected 6 fields", false;
    if (fields[1].size() != 6)
        return *why = "the ID must have 6 characters", false;
    uint64_t revision = 0, size = 0;
    if (!all_digits(fields[2], 3) || !parse_unsigned(fields[2], &revision) || revision > 255)
        return *why = "the revision must be a number from 0 to 255", false;
    if (!all_digits(fields[3], 12) || !parse_unsigned(fields[3], &size))
        return *why = "the size must be a number of bytes", false;
    if (!lower_hex(fields[4], 40))
        return *why = "the SHA-1 must be 40 lower-case hex digits", false;
    // Filled in only after every check has passed, so a refused line leaves dump as it was.
    dump->id = fields[1];
    dump->revision = (int)revision;
    dump->size = size;
    dump->sha1 = fields[4];
    dump->name = line.substr(start);
    return true;
}

}  // namespace

GoodDumps parse_good_dumps(const std::string& text) {
    GoodDumps dumps;
    std::vector<std::string> lines = split_lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Must come before the tests below: with the mark still in front, a first line "disc ..."
        // would read as an unknown kind and vanish without a message.
        if (i == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);  // a byte-order mark from Notepad
        if (line.empty() || line[0] == '#')
            continue;
        std::string kind, why;
        GoodDump dump;
        if (!parse_record(line, &kind, &dump, &why)) {
            dumps.skipped.push_back("discs.txt line " + std::to_string(i + 1) + " skipped: " + why + ".");
            continue;
        }
        if (kind == "disc")
            dumps.discs.push_back(dump);
        else if (kind == "file")
            dumps.files.push_back(dump);
    }
    return dumps;
}

namespace {

// Duplicates all come back, in the order of the list.
std::vector<GoodDump> matching(const std::vector<GoodDump>& records, const std::string& id, int revision) {
    std::vector<GoodDump> found;
    for (const GoodDump& record : records)
        if (record.id == id && record.revision == revision)
            found.push_back(record);
    return found;
}

}  // namespace

std::vector<GoodDump> discs_for(const GoodDumps& dumps, const std::string& id, int revision) {
    return matching(dumps.discs, id, revision);
}

std::vector<GoodDump> files_for(const GoodDumps& dumps, const std::string& id, int revision) {
    return matching(dumps.files, id, revision);
}

bool list_holds(const GoodDumps& dumps, const std::string& id, int revision) {
    return !discs_for(dumps, id, revision).empty() || !files_for(dumps, id, revision).empty();
}
