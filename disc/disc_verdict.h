// What the disc doctor says of an image: from what the container and the
// structure show (at once), and from the hashes against the port's list of
// good dumps (after the worker has read the image). Pure: every line the
// player reads is decided here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "disc/disc_container.h"
#include "disc/disc_layout.h"
#include "disc/good_dumps.h"

enum class DiscStatus {
    none,          // nothing chosen
    checking,      // the hashes are being made
    fine,          // header and file table sound; no list to verify against
    good_dump,     // the whole image is a listed good dump
    files_match,   // not a listed dump byte for byte, but every listed file matches
    not_verified,  // the check was cancelled
    differs,       // a listed file differs or is missing
    failure,       // a certain failure: wrong container, cut short, damaged, another game or revision
    unreadable,
};

struct DiscCheck {
    std::wstring path;
    DiscStatus status = DiscStatus::none;
    std::string line;     // what the pages show
    std::string details;  // "K4WM2T, disc 1, revision 0" (the finder and the support file)
    std::string sha1;     // the whole image's, when it was made
    int percent = 0;      // while checking
};

// A certain failure or a listed file that differs: the build starts only by "Build anyway".
bool blocks_build(const DiscCheck& check);
// Good to show in green.
bool check_is_good(const DiscCheck& check);

// What the worker must hash for a verdict: the whole image when a listed
// dump has its size, and the listed files the image holds.
struct HashPlan {
    bool whole = false;
    std::vector<DiscFile> files;
};

// Everything known before hashing.
struct DiscFacts {
    ContainerFacts container;
    DiscLayout layout;
    uint64_t size = 0;
};

// The verdict from the container and the structure alone, and the plan when
// hashes are needed (`plan` empty otherwise). `dumps` is null without a list.
DiscCheck quick_verdict(const DiscFacts& facts, const GoodDumps* dumps, HashPlan* plan);

// The hashes made: the whole image's (empty when not made) and each
// hashed file's by its path.
struct ImageHashes {
    std::string whole;
    std::map<std::string, std::string> files;
};
// Whether the hashes already decide: the whole image is a listed dump, or
// they hold all the plan asks for.
bool hashes_decide(const DiscFacts& facts, const GoodDumps& dumps, const HashPlan& plan, const ImageHashes& hashes);
// Whether the whole image's hash is that of a listed dump of its size.
bool whole_is_listed(const DiscFacts& facts, const GoodDumps& dumps, const std::string& whole);
// The verdict once the plan's hashes are made.
DiscCheck final_verdict(const DiscFacts& facts, const GoodDumps& dumps, const ImageHashes& hashes);


// The short mark the finder shows beside a listed image: what it is, and
// what is wrong with it when something is ("RVZ image of Zarvel Brimlet
// (USA)", "cut short: 812 of 1,392 MB", "Zarvel Brimlet (USA), K4WM2T,
// disc 1, revision 0").
std::string disc_label(const DiscFacts& facts, const DiscCheck& check);
// What to do with an image the build cannot use, in a few words for the
// finder's line ("Convert it to ISO in Dolphin, then choose the .iso.");
// empty for one it can.
std::string disc_advice(const DiscFacts& facts, const DiscCheck& check);
