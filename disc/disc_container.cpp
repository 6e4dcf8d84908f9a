/*
 * Tells what kind of file a picked disc image is from bytes the caller has already read, and words
 * its game ID for display. identify_container tries signatures at the file's start first, then the
 * split-part name, then the two console magics, and the first match ends the search. Where a
 * container can show a disc header within the head, id_of_header reads the ID from it; for a ZIP,
 * the two zip helpers look for an image's name instead. Nothing here keeps state between calls.
 */
#include "disc/disc_container.h"

#include <cstring>

#include "base/bytes.h"
#include "base/text.h"

const char* const wanted_game_id = "K4WM2T";

namespace {

// Data too short to hold the expected bytes counts as no match, so callers need no length check of
// their own.
bool bytes_at(const std::string& data, size_t at, const char* expected, size_t count) {
    return data.size() >= at + count && memcmp(data.data() + at, expected, count) == 0;
}

const uint32_t gamecube_magic = 0xC2339F3Du;  // at 0x1C
const uint32_t wii_magic = 0x5D1C9EA3u;       // at 0x18

// A disc header at `at`: its ID when it carries either console's magic.
std::string id_of_header(const std::string& data, size_t at) {
    // 0x20 bytes reach just past the magic at 0x1C, so both magic reads and the six ID bytes stay
    // inside the data.
    if (data.size() < at + 0x20)
        return "";
    if (be32(data, at + 0x1C) != gamecube_magic && be32(data, at + 0x18) != wii_magic)
        return "";
    return printable_id(data.substr(at, 6));
}

// A split image's part: "name.part0.iso", "name.part1.gcm", ...
bool split_part_name(const std::string& name) {
    // Expects a lower-case name. For "name.part0.iso" dot is 10 and part is 4, so the digits run
    // from 9 up to 10; "name.part.iso" has none and is refused.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot);
    if (extension != ".iso" && extension != ".gcm")
        return false;
    size_t part = name.rfind(".part", dot);
    if (part == std::string::npos || part + 5 >= dot)
        return false;
    for (size_t i = part + 5; i < dot; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

bool image_name(const std::string& name) {
    for (const char* extension : disc_image_extensions)
        if (ends_with(name, extension))
            return true;
    return false;
}

// The first disc image a ZIP's central directory names, when the directory
// lies within the file's last bytes.
std::string zip_inner_image(const std::string& tail) {
    if (tail.size() < 22)
        return "";
    // Searches backwards from the last place a 22-byte end record fits, since an archive comment
    // may follow it. The +1 offsets the decrement in the condition: a 22-byte tail tries offset 0
    // and stops.
    for (size_t at = tail.size() - 22 + 1; at-- > 0;) {
        if (!bytes_at(tail, at, "PK\x05\x06", 4))
            continue;
        uint32_t directory_size = le32(tail, at + 12);
        // The directory is taken to end where this record begins. A size above `at` means it
        // starts before the tail, so the caller falls back to the first local header.
        if (directory_size > at)
            return "";
        size_t entry = at - directory_size;
        while (entry + 46 <= at && bytes_at(tail, entry, "PK\x01\x02", 4)) {
            size_t name_length = le16(tail, entry + 28);
            size_t extra = le16(tail, entry + 30), comment = le16(tail, entry + 32);
            if (entry + 46 + name_length > at)
                break;
            std::string name = tail.substr(entry + 46, name_length);
            if (image_name(lower_ascii(name)))
                return name;
            // Name, extra field and comment follow the 46 fixed bytes; all three lengths must be
            // added to land on the next entry.
            entry += 46 + name_length + extra + comment;
        }
        return "";
    }
    return "";
}

// The local header at 0 names the first entry: used when the directory is out of reach.
std::string zip_first_image(const std::string& head) {
    if (head.size() < 30)
        return "";
    size_t name_length = le16(head, 26);
    if (head.size() < 30 + name_length)
        return "";
    std::string name = head.substr(30, name_length);
    return image_name(lower_ascii(name)) ? name : "";
}

}  // namespace

std::string printable_id(const std::string& bytes) {
    std::string id = bytes.substr(0, 6);
    // Where char is signed, bytes from 0x80 up are negative and fall under the first test; where
    // it is unsigned, the second catches them.
    for (char& c : id)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return id;
}

std::string game_name_of(const std::string& game_id) {
    if (game_id == wanted_game_id)
        return "Zarvel Brimlet (USA)";
    // The first three characters tell the game: "K4WP2T" is another release, while an ID of any
    // other length is another game.
    if (game_id.size() == 6 && game_id.compare(0, 3, wanted_game_id, 3) == 0)
        return "another release of Zarvel Brimlet (" + game_id + ")";
    return "another game (" + game_id + ")";
}

bool disc_like_name(const std::string& file_name) {
    std::string name = lower_ascii(file_name);
    if (image_name(name))
        return true;
    for (const char* extension : disc_archive_extensions)
        if (ends_with(name, extension))
            return true;
    return false;
}

ContainerFacts identify_container(const std::string& head, const std::string& tail, const std::string& file_name,
                                  uint64_t size) {
    ContainerFacts facts;
    std::string name = lower_ascii(file_name);
    facts.nkit = name.find(".nkit.") != std::string::npos;
    if (size == 0 || head.empty()) {
        facts.container = DiscContainer::empty;
        return facts;
    }
    if (bytes_at(head, 0, "RVZ\x01", 4) || bytes_at(head, 0, "WIA\x01", 4)) {
        facts.container = head[0] == 'R' ? DiscContainer::rvz : DiscContainer::wia;
        facts.game_id = id_of_header(head, 0x58);
        return facts;
    }
    if (le32(head, 0) == 0xB10BC001u) {
        facts.container = DiscContainer::gcz;
        return facts;
    }
    if (bytes_at(head, 0, "CISO", 4)) {
        facts.container = DiscContainer::ciso;
        facts.game_id = id_of_header(head, 0x8000);
        return facts;
    }
    if (bytes_at(head, 0, "WBFS", 4)) {
        facts.container = DiscContainer::wbfs;
        facts.game_id = id_of_header(head, 0x200);
        return facts;
    }
    if (be32(head, 0) == 0xAE0F38A2u) {
        facts.container = DiscContainer::tgc;
        uint32_t header_size = be32(head, 8);  // the disc image inside starts after the TGC header
        // The offset comes from the file itself; one beyond the head leaves the ID empty, but the
        // container is still tgc.
        if (header_size < container_head_size)
            facts.game_id = id_of_header(head, header_size);
        return facts;
    }
    if (bytes_at(head, 0, "PK\x03\x04", 4) || bytes_at(head, 0, "PK\x05\x06", 4)) {
        facts.container = DiscContainer::zip;
        facts.inner_name = zip_inner_image(tail);
        if (facts.inner_name.empty())
            facts.inner_name = zip_first_image(head);
        facts.inner_name = visible_text(facts.inner_name);  // shown on the pages and in reports
        return facts;
    }
    if (bytes_at(head, 0, "7z\xBC\xAF\x27\x1C", 6)) {
        facts.container = DiscContainer::seven_zip;
        return facts;
    }
    if (bytes_at(head, 0, "Rar!\x1A\x07", 6)) {
        facts.container = DiscContainer::rar;
        return facts;
    }
    // Must come before the magic tests: a first part begins with a real disc header and would
    // otherwise pass as a plain image.
    if (split_part_name(name)) {
        facts.container = DiscContainer::split_part;
        facts.game_id = id_of_header(head, 0);
        return facts;
    }
    if (be32(head, 0x1C) == gamecube_magic) {
        facts.container = DiscContainer::gamecube;
        facts.game_id = printable_id(head.substr(0, 6));
        // For a plain image the bytes decide, replacing what the file name suggested above.
        facts.nkit = bytes_at(head, 0x200, "NKIT", 4);
        return facts;
    }
    if (be32(head, 0x18) == wii_magic) {
        facts.container = DiscContainer::wii;
        facts.game_id = printable_id(head.substr(0, 6));
        return facts;
    }
    facts.container = DiscContainer::unknown;
    return facts;
}
