// libFuzzer target: the disc check over any bytes as an image: the
// container's look, the structure and the verdicts never crash, never read
// outside the image, and never call good what is not: no other container,
// no cut-short or damaged image is a good dump or a match, and a match means
// every file the list names holds the listed bytes. The list is made from
// the image's own files, one of them (or none) changed by the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ntfs_names.h"
#include "disc/disc_container.h"
#include "disc/disc_layout.h"
#include "disc/disc_verdict.h"
#include "disc/good_dumps.h"
#include "hashes/sha1.h"

namespace {

std::string sha1_text(const std::string& bytes) {
    Sha1 hash;
    sha1_update(hash, bytes.data(), bytes.size());
    return sha1_hex(hash);
}

bool is_good(DiscStatus status) {
    return status == DiscStatus::good_dump || status == DiscStatus::files_match || status == DiscStatus::fine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string image(reinterpret_cast<const char*>(data), size);
    DiscFacts facts;
    facts.size = image.size();
    std::string head = image.substr(0, container_head_size);
    std::string tail = image.substr(image.size() > 65536 ? image.size() - 65536 : 0);
    facts.container = identify_container(head, tail, "fuzz.iso", facts.size);
    if (facts.container.container == DiscContainer::gamecube)
        facts.layout = read_disc_layout([&](uint64_t offset, size_t count, std::string* bytes) {
            bytes->clear();
            if (offset < image.size())
                *bytes = image.substr((size_t)offset, count);
            return true;
        });
    HashPlan plan;
    DiscCheck quick = quick_verdict(facts, nullptr, &plan);
    bool whole_and_sound = facts.container.container == DiscContainer::gamecube && facts.layout.sound &&
                           facts.size >= facts.layout.reach;
    if (is_good(quick.status) && !whole_and_sound)
        abort();
    if (!whole_and_sound)
        return 0;

    // A list of the image's own files; the input's last byte picks one whose
    // listed bytes differ from the image's (or none), then the hashes the
    // worker would make.
    std::vector<const DiscFile*> listable;
    for (const std::vector<DiscFile>* files : {&facts.layout.files, &facts.layout.system_files})
        for (const DiscFile& file : *files)
            if (file.offset + file.size <= image.size() && file.size <= (1u << 20))
                listable.push_back(&file);
    size_t changed = (size ? data[size - 1] : 0) % (listable.size() + 1);
    std::string list;
    for (size_t i = 0; i < listable.size(); ++i) {
        std::string bytes = image.substr((size_t)listable[i]->offset, (size_t)listable[i]->size);
        if (i == changed)
            bytes += "x";
        list += "file " + facts.container.game_id + " " + std::to_string(facts.layout.revision) + " " +
                std::to_string(listable[i]->size) + " " + sha1_text(bytes) + " " + listable[i]->path + "\n";
    }
    GoodDumps dumps = parse_good_dumps(list);
    DiscCheck listed = quick_verdict(facts, &dumps, &plan);
    if (listed.status != DiscStatus::checking)
        return 0;
    ImageHashes hashes;
    for (const DiscFile& file : plan.files)
        hashes.files[file.path] = sha1_text(image.substr((size_t)file.offset, (size_t)file.size));
    DiscCheck final = final_verdict(facts, dumps, hashes);
    if (final.status == DiscStatus::files_match)
        for (const GoodDump& dump : dumps.files) {
            bool held = false;
            for (const DiscFile& file : plan.files)
                held |= ntfs_path_key(file.path) == ntfs_path_key(dump.name) && hashes.files[file.path] == dump.sha1;
            if (!held)
                abort();  // a match although a listed file holds other bytes
        }
    return 0;
}
