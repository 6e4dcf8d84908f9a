#include "archive/zip_reader.h"

#include <algorithm>
#include <map>
#include <set>

#include <zlib.h>

#include "archive/zip_names.h"
#include "base/bytes.h"

namespace {


const uint32_t end_signature = 0x06054b50;
const uint32_t entry_signature = 0x02014b50;
const size_t end_record_size = 22;
const size_t entry_record_size = 46;

// The end record every zip reader finds: the last signature in the tail,
// its comment inside the file, nothing but zeros after it (bsdtar pads to
// 10,240 bytes), one disk, no Zip64 field. Its offset in `tail`. Earlier
// signatures may lie in entry data (a stored inner zip ends with one); the
// caller makes sure none lies in the directory, where a reader that takes
// the first that fits would find it.
bool last_end_record(const std::string& tail, size_t* found) {
    size_t record = std::string::npos;
    for (size_t i = 0; i + 4 <= tail.size(); ++i)
        if (le32(tail, i) == end_signature)
            record = i;
    if (record == std::string::npos || record + end_record_size > tail.size())
        return false;
    size_t comment_end = record + end_record_size + le16(tail, record + 20);
    if (comment_end > tail.size())
        return false;
    if (tail.find_first_not_of('\0', comment_end) != std::string::npos)
        return false;
    uint32_t this_disk = le16(tail, record + 4), directory_disk = le16(tail, record + 6);
    uint32_t entries_here = le16(tail, record + 8), entries = le16(tail, record + 10);
    uint32_t size = le32(tail, record + 12), offset = le32(tail, record + 16);
    if (this_disk != 0 || directory_disk != 0 || entries_here != entries || entries == 0xFFFF ||
        size == 0xFFFFFFFF || offset == 0xFFFFFFFF)
        return false;
    *found = record;
    return true;
}

// Whether the bytes hold the start of any zip record ("PK" and one of the
// six record types): a reader that searches for records may take it for one.
bool holds_record_signature(const std::string& bytes) {
    static const char* const kinds[] = {"\x01\x02", "\x03\x04", "\x05\x06", "\x06\x06", "\x06\x07", "\x07\x08"};
    for (size_t at = bytes.find("PK"); at != std::string::npos; at = bytes.find("PK", at + 1))
        for (const char* kind : kinds)
            if (bytes.compare(at + 2, 2, kind, 2) == 0)
                return true;
    return false;
}

}  // namespace

namespace {

const uint32_t local_signature = 0x04034b50;
const uint32_t descriptor_signature = 0x08074b50;
const size_t local_record_size = 30;
const uint64_t unpacked_limit = 2ull << 30;  // 2 GiB in all

// Flags: 0 encrypted, 3 sizes in a data descriptor, 5 patched data, 6 strong
// encryption, 11 names in UTF-8.
const uint32_t flag_encrypted = 1u << 0, flag_descriptor = 1u << 3, flag_patched = 1u << 5,
               flag_strong_encryption = 1u << 6, flag_utf8 = 1u << 11;

struct ZipEntry {
    std::string name;
    uint32_t flags = 0, method = 0, crc = 0, packed = 0, unpacked = 0, offset = 0;
    uint32_t made_by = 0, needed = 0, external = 0;
    std::string extra;
};

// Extra fields that change nothing of what is unpacked or where: NTFS and
// Unix times, Unix owners. Any other (the Unicode Path field 0x7075 that
// Info-ZIP and 7-Zip unpack by, Zip64...) is refused.
bool extra_is_known(const std::string& extra) {
    size_t at = 0;
    while (at < extra.size()) {
        if (at + 4 > extra.size())
            return false;
        uint32_t id = le16(extra, at), size = le16(extra, at + 2);
        // NTFS times, extended times, Unix owners, and the empty mark that
        // jar writes on its first entry (0xCAFE).
        bool jar_mark = id == 0xCAFE && size == 0;
        if (id != 0x000a && id != 0x5455 && id != 0x7875 && !jar_mark)
            return false;
        at += 4 + size;
    }
    return at == extra.size();
}

bool entry_is_plain(const ZipEntry& entry, std::vector<uint32_t>* name) {
    if (entry.flags & (flag_encrypted | flag_patched | flag_strong_encryption))
        return false;
    if (entry.method != 0 && entry.method != 8)
        return false;  // stored and deflate only
    if (!extra_is_known(entry.extra))
        return false;
    // Without the UTF-8 flag a name's meaning hangs on the machine's code page.
    if (!(entry.flags & flag_utf8))
        for (char c : entry.name)
            if ((uint8_t)c >= 0x80)
                return false;
    if (!decode_utf8(entry.name, name) || name->empty())
        return false;
    // Past 4.5 (Zip64, the last that every reader here knows) Info-ZIP skips
    // the entry and .NET unpacks it.
    if ((entry.needed & 0xFF) > 45)
        return false;
    // Unix attributes, whatever the host byte says (Info-ZIP makes links for
    // several): a link or a device is not a file to lay over the port.
    uint32_t type = (entry.external >> 16) & 0xF000;
    if (type != 0 && type != 0x8000 && type != 0x4000)
        return false;
    bool folder = name->back() == '/' || name->back() == '\\';
    // A folder's attributes (Unix or MS-DOS) on a file's name: 7-Zip and
    // bsdtar make a folder of it.
    const uint32_t dos_folder = 0x10;
    if (!folder && (type == 0x4000 || (entry.external & dos_folder)))
        return false;
    // A folder holds nothing: stored empty, or (as Java's ZipOutputStream
    // writes it) an empty deflate stream of two bytes; the data check
    // inflates it to nothing.
    bool empty_deflate = entry.method == 8 && entry.packed <= 2;
    if (folder && (entry.unpacked != 0 || (entry.packed != 0 && !empty_deflate)))
        return false;
    if (entry.method == 0 && entry.packed != entry.unpacked)
        return false;
    return true;
}

// The parts of a name cut at "/" and "\"; a folder entry's last separator is not a part.
std::vector<std::vector<uint32_t>> parts_of(std::vector<uint32_t> name) {
    if (name.size() > 1 && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    std::vector<std::vector<uint32_t>> parts(1);
    for (uint32_t c : name) {
        if (c == '/' || c == '\\')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

// Where an entry's parts lie in the file: its local header, its data, and
// its end (after the data descriptor when there is one).
struct EntryRange {
    uint64_t start = 0, data = 0, end = 0;
};

// A local header field against the directory's: equal, or left 0 where a
// data descriptor gives it (libarchive, and so Windows' tar.exe, leaves the
// CRC and the packed size 0 and states the unpacked size).
bool local_field_agrees(uint32_t local, uint32_t listed, bool sizes_later) {
    return local == listed || (sizes_later && local == 0);
}

// The entry's local header says what the directory says, and where its data ends.
bool local_header_agrees(const ZipEntry& entry, const ReadAt& read_at, EntryRange* range) {
    std::string local;
    if (!read_at(entry.offset, local_record_size, &local) || local.size() != local_record_size ||
        le32(local, 0) != local_signature)
        return false;
    uint32_t needed = le16(local, 4), flags = le16(local, 6), method = le16(local, 8), crc = le32(local, 14);
    uint32_t packed = le32(local, 18), unpacked = le32(local, 22);
    size_t name_length = le16(local, 26), extra_length = le16(local, 28);
    if ((needed & 0xFF) > 45 || flags != entry.flags || method != entry.method || name_length != entry.name.size())
        return false;
    bool sizes_later = (flags & flag_descriptor) != 0;
    if (!local_field_agrees(crc, entry.crc, sizes_later) || !local_field_agrees(packed, entry.packed, sizes_later) ||
        !local_field_agrees(unpacked, entry.unpacked, sizes_later))
        return false;
    // A stored entry's end is known only from its sizes: without them here a
    // reader from a pipe looks for the descriptor's signature, and a fake one
    // inside the data smuggles in what follows it.
    if (method == 0 && (packed != entry.packed || unpacked != entry.unpacked))
        return false;
    std::string name_and_extra;
    if (!read_at(entry.offset + local_record_size, name_length + extra_length, &name_and_extra) ||
        name_and_extra.size() != name_length + extra_length || name_and_extra.compare(0, name_length, entry.name) != 0 ||
        !extra_is_known(name_and_extra.substr(name_length)))
        return false;
    range->start = entry.offset;
    range->data = (uint64_t)entry.offset + local_record_size + name_length + extra_length;
    uint64_t end = range->data + entry.packed;
    if (sizes_later) {
        // The descriptor: CRC and both sizes, after an optional signature.
        std::string descriptor;
        if (!read_at(end, 16, &descriptor) || descriptor.size() < 12)
            return false;
        size_t at = le32(descriptor, 0) == descriptor_signature ? 4 : 0;
        if (descriptor.size() < at + 12 || le32(descriptor, at) != entry.crc ||
            le32(descriptor, at + 4) != entry.packed || le32(descriptor, at + 8) != entry.unpacked)
            return false;
        end += at + 12;
    }
    range->end = end;
    return true;
}

// The entry's data unpacked in full (handed to `take` when there is one): exactly its packed size
// is one whole deflate stream, or stored, that gives exactly the directory's
// size and CRC. .NET writes whatever the stream gives, so a size or CRC
// that lies would go unseen otherwise.
// One call of inflate into `output`, what came out counted into `produced`
// and `crc`; Z_DATA_ERROR once more came out than `limit`.
int inflate_counted(z_stream* stream, std::vector<unsigned char>* output, uint64_t limit, uint64_t* produced,
                    uint32_t* crc, size_t* made) {
    stream->next_out = output->data();
    stream->avail_out = (uInt)output->size();
    int result = inflate(stream, Z_NO_FLUSH);
    *made = output->size() - stream->avail_out;
    *produced += *made;
    *crc = (uint32_t)crc32(*crc, output->data(), (uInt)*made);
    return *produced > limit ? Z_DATA_ERROR : result;  // more than the directory says: stop at once
}

bool data_unpacks_as_listed(const ZipEntry& entry, uint64_t data, const ReadAt& read_at, const TakeBytes* take) {
    const size_t chunk = 1 << 20;
    uint32_t crc = (uint32_t)crc32(0L, Z_NULL, 0);
    uint64_t produced = 0;
    z_stream stream = {};
    if (entry.method == 8 && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    std::string input;
    std::vector<unsigned char> output(entry.method == 8 ? chunk : 0);
    bool stream_ended = entry.method != 8;
    bool ok = true;
    size_t made = 0;
    // A stored entry with a data descriptor: a reader from a pipe (libarchive)
    // ends it at the first descriptor signature in its data, whatever its
    // local header says, and reads on from there; so its data holds none.
    const bool ends_at_a_signature = entry.method == 0 && (entry.flags & flag_descriptor);
    const std::string descriptor_signature("PK\x07\x08", 4);
    std::string carried;  // the last bytes of the chunk before: a signature may straddle two
    for (uint64_t read = 0; ok && read < entry.packed;) {
        size_t count = (size_t)std::min<uint64_t>(chunk, entry.packed - read);
        if (!read_at(data + read, count, &input) || input.size() != count) {
            ok = false;
            break;
        }
        read += count;
        if (entry.method == 0) {
            crc = (uint32_t)crc32(crc, (const Bytef*)input.data(), (uInt)count);
            produced += count;
            if (take && !(*take)((const unsigned char*)input.data(), count)) {
                ok = false;
                break;
            }
            if (ends_at_a_signature) {
                std::string seam = carried + input;
                if (seam.find(descriptor_signature) != std::string::npos) {
                    ok = false;
                    break;
                }
                carried = seam.substr(seam.size() > 3 ? seam.size() - 3 : 0);
            }
            continue;
        }
        if (stream_ended) {
            ok = false;  // data after the stream's end
            break;
        }
        stream.next_in = (Bytef*)input.data();
        stream.avail_in = (uInt)count;
        while (ok && stream.avail_in > 0 && !stream_ended) {
            int result = inflate_counted(&stream, &output, entry.unpacked, &produced, &crc, &made);
            stream_ended = result == Z_STREAM_END;
            ok = stream_ended || result == Z_OK || (result == Z_BUF_ERROR && made > 0);
            if (ok && take && made > 0 && !(*take)(output.data(), made))
                ok = false;
        }
        if (stream_ended && stream.avail_in > 0)
            ok = false;  // bytes after the end of the stream inside the entry
    }
    if (entry.method == 8) {
        // Input used up: anything still inside the inflater comes out now.
        stream.next_in = nullptr;
        stream.avail_in = 0;
        while (ok && !stream_ended) {
            int result = inflate_counted(&stream, &output, entry.unpacked, &produced, &crc, &made);
            stream_ended = result == Z_STREAM_END;
            ok = stream_ended || ((result == Z_OK || result == Z_BUF_ERROR) && made > 0);  // else cut short
            if (ok && take && made > 0 && !(*take)(output.data(), made))
                ok = false;
        }
        inflateEnd(&stream);
    }
    return ok && stream_ended && produced == entry.unpacked && crc == entry.crc;
}

}  // namespace

bool read_checked_zip(uint64_t file_size, const ReadAt& read_at, std::vector<ZipItem>* items, std::string* refused) {
    // The end record is 22 bytes plus a comment of up to 65535.
    if (file_size < end_record_size)
        return false;
    size_t tail_size = (size_t)std::min<uint64_t>(file_size, end_record_size + 65535);
    std::string tail;
    if (!read_at(file_size - tail_size, tail_size, &tail) || tail.size() != tail_size)
        return false;
    size_t end = 0;
    if (!last_end_record(tail, &end))
        return false;
    uint32_t entries = le16(tail, end + 10);
    uint32_t directory_size = le32(tail, end + 12);
    uint32_t directory_offset = le32(tail, end + 16);
    uint64_t end_offset = file_size - tail_size + end;
    // The directory ends where the end record starts: no second directory in between.
    if (entries == 0 || (uint64_t)directory_offset + directory_size != end_offset)
        return false;
    std::string directory;
    if (!read_at(directory_offset, directory_size, &directory) || directory.size() != directory_size)
        return false;
    // From the directory's start on, the end record is the only one.
    if (directory.find(std::string("PK\x05\x06", 4)) != std::string::npos)
        return false;
    // Where readers look for a Zip64 end record and its locator (the 56 + 20
    // bytes before the end record), there is none: python's zipfile and
    // libarchive would follow it to another directory.
    std::string before_end = tail.substr(end >= 76 ? end - 76 : 0, end >= 76 ? 76 : end);
    if (before_end.find(std::string("PK\x06\x06", 4)) != std::string::npos ||
        before_end.find(std::string("PK\x06\x07", 4)) != std::string::npos)
        return false;
    // No comment, the archive's or an entry's, holds what a reader could take for a record.
    if (holds_record_signature(tail.substr(end + end_record_size)))
        return false;

    std::vector<ZipEntry> listed;
    size_t at = 0;
    for (uint32_t n = 0; n < entries; ++n) {
        if (at + entry_record_size > directory.size() || le32(directory, at) != entry_signature)
            return false;
        // Zip64 sizes or offset, or an entry on another disk.
        if (le32(directory, at + 20) == 0xFFFFFFFF || le32(directory, at + 24) == 0xFFFFFFFF ||
            le32(directory, at + 42) == 0xFFFFFFFF || le16(directory, at + 34) != 0)
            return false;
        size_t name_length = le16(directory, at + 28), extra_length = le16(directory, at + 30);
        size_t comment_length = le16(directory, at + 32);
        size_t record = entry_record_size + name_length + extra_length + comment_length;
        if (at + record > directory.size())
            return false;
        if (holds_record_signature(directory.substr(at + record - comment_length, comment_length)))
            return false;
        ZipEntry entry;
        entry.made_by = le16(directory, at + 4);
        entry.needed = le16(directory, at + 6);
        entry.flags = le16(directory, at + 8);
        entry.method = le16(directory, at + 10);
        entry.crc = le32(directory, at + 16);
        entry.packed = le32(directory, at + 20);
        entry.unpacked = le32(directory, at + 24);
        entry.external = le32(directory, at + 38);
        entry.offset = le32(directory, at + 42);
        entry.name = directory.substr(at + entry_record_size, name_length);
        entry.extra = directory.substr(at + entry_record_size + name_length, extra_length);
        listed.push_back(entry);
        at += record;
    }
    // The entries fill the directory exactly: no second listing hides in it.
    if (at != directory.size())
        return false;

    std::set<std::string> names;       // each entry's key: no two alike
    std::set<std::string> folders;     // every folder an entry names or lies in
    std::set<std::string> file_names;  // the keys of the file entries
    // Each folder's key with the names in it (entries and the folders the
    // paths pass through), by key: for the 8.3 aliases.
    std::map<std::string, std::map<std::string, std::vector<uint32_t>>> folder_contents;
    uint64_t unpacked_total = 0;
    std::vector<ZipItem> found;
    for (const ZipEntry& entry : listed) {
        std::vector<uint32_t> name;
        if (!entry_is_plain(entry, &name)) {
            bool ascii = std::all_of(entry.name.begin(), entry.name.end(), [](char c) { return (uint8_t)c < 0x80; });
            if (refused && !ascii && !(entry.flags & flag_utf8))
                *refused = "a name in it is not marked as UTF-8 and is not plain ASCII, so its meaning "
                           "depends on the code page";
            return false;
        }
        std::vector<std::vector<uint32_t>> parts = parts_of(name);
        for (const std::vector<uint32_t>& part : parts)
            if (!zip_part_is_plain(part))
                return false;  // also a leading separator (an empty first part) or a drive colon
        bool folder = name.back() == '/' || name.back() == '\\';
        std::vector<uint32_t> whole;
        for (size_t i = 0; i < parts.size(); ++i) {
            std::string parent = zip_name_key(whole);
            if (i > 0) {
                folders.insert(parent);
                whole.push_back('/');
            }
            folder_contents[parent][zip_name_key(parts[i])] = parts[i];
            whole.insert(whole.end(), parts[i].begin(), parts[i].end());
        }
        std::string key = zip_name_key(whole);
        if (!names.insert(key).second)
            return false;  // the same name twice, in any case or with either separator
        if (folder) {
            folders.insert(key);
        } else {
            file_names.insert(key);
            unpacked_total += entry.unpacked;
        }
        ZipItem item;
        item.parts = parts;
        item.path = entry.name;  // valid UTF-8, as decoded above
        std::replace(item.path.begin(), item.path.end(), '\\', '/');
        if (folder && item.path.size() > 1)
            item.path.pop_back();
        item.folder = folder;
        item.size = entry.unpacked;
        item.method = entry.method;
        item.crc = entry.crc;
        item.packed = entry.packed;
        item.flags = entry.flags;
        found.push_back(item);
    }
    if (unpacked_total > unpacked_limit)
        return false;
    for (const std::string& file : file_names)
        if (folders.count(file))
            return false;  // a file named as a folder of another entry
    // A name Windows could give another one in its folder as its short name.
    for (const auto& folder : folder_contents) {
        std::vector<std::vector<uint32_t>> names;
        for (const auto& name : folder.second)
            names.push_back(name.second);
        if (folder_has_short_alias(names))
            return false;
    }

    // Each entry's local header and data, one after another from the file's
    // start to the directory: no entry inside another, and no gap where a
    // reader that walks the local headers (7-Zip, bsdtar from a pipe) would
    // find one the directory does not list.
    std::vector<std::pair<EntryRange, size_t>> ranges;
    for (size_t i = 0; i < listed.size(); ++i) {
        EntryRange range;
        if (!local_header_agrees(listed[i], read_at, &range))
            return false;
        found[i].data = range.data;
        ranges.push_back({range, i});
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
    uint64_t expected_start = 0;
    for (const auto& range : ranges) {
        if (range.first.start != expected_start)
            return false;
        expected_start = range.first.end;
    }
    if (expected_start != directory_offset)
        return false;
    // Last, as it reads every byte: each entry's data unpacks to what the
    // directory says.
    for (const auto& range : ranges)
        if (!data_unpacks_as_listed(listed[range.second], range.first.data, read_at, nullptr))
            return false;
    *items = std::move(found);
    return true;
}

bool unpack_zip_item(const ZipItem& item, const ReadAt& read_at, const TakeBytes& take) {
    ZipEntry entry;
    entry.method = item.method;
    entry.crc = item.crc;
    entry.packed = item.packed;
    entry.unpacked = (uint32_t)item.size;
    entry.flags = item.flags;
    return data_unpacks_as_listed(entry, item.data, read_at, &take);
}
