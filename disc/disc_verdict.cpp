/*
 * Turns what is known of a disc image into a status and the sentences that go with it. Judging
 * takes two steps: quick_verdict looks at the container, the layout and the list of good dumps,
 * and either settles the matter or answers `checking` with a plan of what to hash; final_verdict
 * then weighs the hashes made. In between, hashes_decide tells whether the hashes at hand are
 * enough. disc_label and disc_advice put the same facts and a check into short texts, so both
 * arguments must describe the same image. No state is kept between calls.
 */
#include "disc/disc_verdict.h"

#include <algorithm>

#include <map>

#include "base/ntfs_names.h"
#include "base/sizes.h"

// Not the opposite of check_is_good: none, checking and not_verified are in neither, so a
// cancelled check does not block the build but does not show as good either. An unreadable image
// blocks too.
bool blocks_build(const DiscCheck& check) {
    return check.status == DiscStatus::differs || check.status == DiscStatus::failure ||
           check.status == DiscStatus::unreadable;
}

bool check_is_good(const DiscCheck& check) {
    return check.status == DiscStatus::fine || check.status == DiscStatus::good_dump ||
           check.status == DiscStatus::files_match;
}

namespace {

// Two sizes as they are told apart: as the player reads sizes, or in bytes when those are the same.
std::pair<std::string, std::string> sizes_apart(uint64_t a, uint64_t b) {
    // The byte counts are the fallback for sizes that round to one text, where a line like "it
    // ends at X but its files reach X" would tell the player nothing.
    std::string x = size_text(a), y = size_text(b);
    if (x == y)
        x = with_separators(a) + " bytes", y = with_separators(b) + " bytes";
    return {x, y};
}

// Starts in lower case because it is appended after "This is ...: ".
const char* const convert_in_dolphin = "convert it in Dolphin (right-click it, Convert File..., format ISO), then "
                                       "choose the .iso.";

// Fills only the status and the line; quick_verdict adds the details afterwards.
DiscCheck failure(const std::string& line) {
    DiscCheck check;
    check.status = DiscStatus::failure;
    check.line = line;
    return check;
}

// "an RVZ image of Zarvel Brimlet (USA)" / "of another game (GALE01)"; no ID: just "an RVZ image".
std::string image_of(const char* kind, const std::string& id) {
    std::string text = std::string(kind);
    if (!id.empty())
        text += " of " + game_name_of(id);
    return text;
}

// Judges by the container kind and game ID alone. Each kind but a plain GameCube image ends in a
// failure, since the build takes no other; the text differs by what the player can do about it.
DiscCheck container_verdict(const ContainerFacts& c) {
    const std::string& id = c.game_id;
    // A missing ID does not count as another game: a compressed image whose ID is unknown still
    // gets the advice to convert it.
    bool other_game = !id.empty() && id != wanted_game_id;
    switch (c.container) {
    case DiscContainer::empty:
        return failure("This file is empty (0 bytes): the download or copy did not finish; get it again.");
    case DiscContainer::wii:
        return failure("This is a disc image for the Wii, not the GameCube (" + id +
                       "). Choose your Zarvel Brimlet (USA) image.");
    case DiscContainer::rvz:
    case DiscContainer::wia: {
        std::string what = image_of(c.container == DiscContainer::rvz ? "an RVZ image" : "a WIA image", id);
        if (other_game)
            return failure("This is " + what + ", not Zarvel Brimlet (USA).");
        return failure("This is " + what + ": " + convert_in_dolphin);
    }
    case DiscContainer::gcz:
        // Tested before the general GCZ answer, which would send the player to Dolphin for an
        // image it cannot restore.
        if (c.nkit)
            return failure("This is an NKit GCZ image: Dolphin cannot restore it. Convert it with NKit's own tool "
                           "(ConvertToISO), then choose the .iso.");
        return failure("This is a GCZ (compressed) image: " + std::string(convert_in_dolphin));
    case DiscContainer::ciso:
        if (other_game)
            return failure("This is " + image_of("a CISO image", id) + ", not Zarvel Brimlet (USA).");
        return failure("This is " + image_of("a CISO image", id) + ": " + convert_in_dolphin);
    case DiscContainer::wbfs:
        return failure("This is a WBFS file, a Wii format: the build needs the GameCube image of Zarvel Brimlet "
                       "(USA) as an .iso.");
    case DiscContainer::tgc:
        return failure("This is a TGC file (a game inside a demo disc): the build needs the whole Zarvel Brimlet "
                       "(USA) disc image as an .iso.");
    case DiscContainer::zip:
        if (!c.inner_name.empty())
            return failure("This is a ZIP archive holding " + c.inner_name +
                           ": extract it (right-click, Extract All...), then choose the image.");
        return failure("This is a ZIP archive: extract the disc image from it (right-click, Extract All...), then "
                       "choose the image.");
    case DiscContainer::seven_zip:
        return failure("This is a 7z archive: extract the disc image from it with 7-Zip, then choose the image.");
    case DiscContainer::rar:
        return failure("This is a RAR archive: extract the disc image from it, then choose the image.");
    case DiscContainer::split_part:
        return failure("This is one part of a split image (.part0.iso, .part1.iso...): join the parts into one "
                       ".iso first, then choose it.");
    case DiscContainer::unknown:
        return failure("This is not a GameCube disc image (it has no disc header). Choose your Zarvel Brimlet (USA) "
                       ".iso.");
    case DiscContainer::gamecube:
        break;
    }
    // Stricter than other_game: here an empty ID fails as well. That is why quick_verdict does not
    // come here for a file shorter than the boot header.
    if (id != wanted_game_id)
        return failure("This disc is " + id + ", " + game_name_of(id) + ", not Zarvel Brimlet (USA) K4WM2T.");
    // A blank check, with status none, means no objection; quick_verdict stops only on failure and
    // goes on to the layout.
    return DiscCheck();
}

// Disc and revision are told only for a plain GameCube image. The header counts discs from 0, so a
// disc_number of 0 reads "disc 1".
std::string details_of(const DiscFacts& facts) {
    const ContainerFacts& c = facts.container;
    std::string text = c.game_id.empty() ? std::string("no disc ID") : c.game_id;
    if (c.container == DiscContainer::gamecube)
        text += ", disc " + std::to_string(facts.layout.disc_number + 1) + ", revision " +
                std::to_string(facts.layout.revision);
    if (c.nkit)
        text += ", NKit";
    return text;
}

// Begins with a blank because it is added behind a finished sentence.
const char* const nkit_note = " If the build fails, restore a full image with NKit's ConvertToISO.";

}  // namespace

// The order of the tests matters, as each relies on those before it: readable, right container and
// game, long enough, sound, then listed. The plan is cleared first, so an early return leaves it
// empty even when the caller passes a used one.
DiscCheck quick_verdict(const DiscFacts& facts, const GoodDumps* dumps, HashPlan* plan) {
    *plan = HashPlan();
    const DiscLayout& layout = facts.layout;
    // A file that cannot be opened or read is not called a wrong disc: the
    // player would go looking for another image instead of the real cause.
    if (layout.read_failed) {
        DiscCheck check;
        check.status = DiscStatus::unreadable;
        check.line = "Could not read the disc image.";
        return check;
    }
    // A file that ends inside its boot header is cut short, whatever its few
    // bytes say (a 32-byte file holding only the magic has no game ID).
    bool header_cut_short = facts.container.container == DiscContainer::gamecube && facts.size < boot_header_size;
    // With the container verdict skipped, a file cut inside its header falls through to the size
    // test below: read_disc_layout has set reach to at least boot_header_size by then, so the file
    // is reported as cut short.
    DiscCheck check = header_cut_short ? DiscCheck() : container_verdict(facts.container);
    check.details = details_of(facts);
    if (check.status == DiscStatus::failure)
        return check;
    // Must come before the soundness test. When the file ends inside its file table, the layout is
    // left unsound with no damage text, and the player would read "damaged: ." instead of being
    // told that the copy is incomplete.
    if (facts.size < layout.reach) {
        std::pair<std::string, std::string> sizes = sizes_apart(facts.size, layout.reach);
        const std::string &ends = sizes.first, &reach = sizes.second;
        check.status = DiscStatus::failure;
        check.line = "This disc image is cut short: it ends at " + ends + " but its files reach " + reach +
                     ". The download or copy did not finish; get it again.";
        return check;
    }
    if (!layout.sound) {
        check.status = DiscStatus::failure;
        check.line = "This disc image is damaged: " + layout.damage + ". Dump the disc again.";
        return check;
    }
    const std::string& id = facts.container.game_id;
    std::string nkit = facts.container.nkit ? nkit_note : "";
    // Without a list there is nothing to compare hashes with, so this verdict is final and the
    // plan stays empty.
    if (!dumps) {
        check.status = DiscStatus::fine;
        check.line = std::string(facts.container.nkit ? "An NKit image of " : "") + "Zarvel Brimlet (USA), " +
                     check.details + ": its header and file table are sound." + nkit;
        return check;
    }
    if (!list_holds(*dumps, id, layout.revision)) {
        // Gathers the revisions the list has for this game, from whole dumps and single files
        // alike, to name the ones that would do. Sorting comes first because std::unique drops
        // only neighbours: 2, 0, 0 becomes 0, 0, 2, then 0, 2, and reads "0 or 2". If none is
        // found, the list does not know the game at all.
        std::vector<int> known;
        for (const GoodDump& dump : dumps->discs)
            if (dump.id == id)
                known.push_back(dump.revision);
        for (const GoodDump& dump : dumps->files)
            if (dump.id == id)
                known.push_back(dump.revision);
        std::sort(known.begin(), known.end());
        known.erase(std::unique(known.begin(), known.end()), known.end());
        std::string needed;
        for (int revision : known)
            needed += (needed.empty() ? "" : " or ") + std::to_string(revision);
        check.status = DiscStatus::failure;
        check.line = known.empty() ? "This is " + id + ", which the port's list of good dumps does not hold: it needs " +
                                         "Zarvel Brimlet (USA)."
                                   : "This is Zarvel Brimlet (USA) revision " + std::to_string(layout.revision) +
                                         "; the port is built from revision " + needed + ".";
        return check;
    }
    // Hashing the whole image pays only if a listed dump has exactly its size; with any other size
    // whole_is_listed could not match.
    for (const GoodDump& dump : discs_for(*dumps, id, layout.revision))
        plan->whole |= dump.size == facts.size;
    // A listed file is found as Windows would open it (letter case, trailing
    // dots and blanks), among the table's files and the system data; the
    // table holds no two of one key. It is hashed under the list's name.
    std::map<std::string, const DiscFile*> by_key;
    // emplace keeps the first entry of a key, so a file of the table wins over system data of the
    // same name. The pointers refer into `facts` and hold for this call only.
    for (const std::vector<DiscFile>* files : {&layout.files, &layout.system_files})
        for (const DiscFile& file : *files)
            by_key.emplace(ntfs_path_key(file.path), &file);
    // A listed file that is absent or has another size is left out of the plan without a word
    // here. It gets no hash, and final_verdict therefore counts it as differing.
    for (const GoodDump& dump : files_for(*dumps, id, layout.revision)) {
        auto found = by_key.find(ntfs_path_key(dump.name));
        if (found != by_key.end() && found->second->size == dump.size)
            plan->files.push_back({dump.name, found->second->offset, found->second->size});
    }
    // Given even when the plan came out empty; hashes_decide is then true at once and
    // final_verdict can follow without any hashing.
    check.status = DiscStatus::checking;
    check.line = "Checking the disc image... 0 %";
    return check;
}

bool whole_is_listed(const DiscFacts& facts, const GoodDumps& dumps, const std::string& whole) {
    // The test for an empty hash keeps "not made" from ever passing as a match.
    for (const GoodDump& dump : discs_for(dumps, facts.container.game_id, facts.layout.revision))
        if (!whole.empty() && dump.size == facts.size && dump.sha1 == whole)
            return true;
    return false;
}

// A listed whole hash settles it without any file hash. If the plan has the whole image and three
// files, a whole hash that is not listed still leaves all three to be made. For files only their
// presence counts here; final_verdict compares the values.
bool hashes_decide(const DiscFacts& facts, const GoodDumps& dumps, const HashPlan& plan, const ImageHashes& hashes) {
    if (whole_is_listed(facts, dumps, hashes.whole))
        return true;
    if (plan.whole && hashes.whole.empty())
        return false;
    // Looks up by file.path, which in a plan is the list's name, so the hashes must be stored
    // under that same name.
    for (const DiscFile& file : plan.files)
        if (!hashes.files.count(file.path))
            return false;
    return true;
}

DiscCheck final_verdict(const DiscFacts& facts, const GoodDumps& dumps, const ImageHashes& hashes) {
    HashPlan plan;
    // Runs the first step again to get the details and any verdict that needs no hashes; its plan
    // is not used. Past the test below, each return sets its own status and line, replacing the
    // "Checking..." text.
    DiscCheck check = quick_verdict(facts, &dumps, &plan);
    if (check.status != DiscStatus::checking)
        return check;
    check.sha1 = hashes.whole;
    const std::string& id = facts.container.game_id;
    int revision = facts.layout.revision;
    std::string nkit = facts.container.nkit ? nkit_note : "";
    // The whole image is tried first: a match names the dump and makes the file comparison
    // needless.
    for (const GoodDump& dump : discs_for(dumps, id, revision)) {
        if (!hashes.whole.empty() && dump.size == facts.size && dump.sha1 == hashes.whole) {
            check.status = DiscStatus::good_dump;
            check.line = "A good dump of " + dump.name + ".";
            return check;
        }
    }
    std::vector<GoodDump> listed = files_for(dumps, id, revision);
    std::vector<std::string> differing;
    for (const GoodDump& dump : listed) {
        // No hash under this name means the file was not in the image at its listed size, or was
        // not hashed; either way it counts as differing.
        auto made = hashes.files.find(dump.name);
        if (made == hashes.files.end() || made->second != dump.sha1)
            differing.push_back(dump.name);
    }
    // Has to stand before the test of `differing`: with no files listed, nothing was compared and
    // `differing` is empty, which would otherwise pass as a full match.
    if (listed.empty()) {
        check.status = DiscStatus::differs;
        check.line = "This disc image is not a good dump of Zarvel Brimlet (USA): dump the disc again.";
        return check;
    }
    if (differing.empty()) {
        check.status = DiscStatus::files_match;
        check.line = "Every file the build uses matches a good dump of Zarvel Brimlet (USA) (the image is trimmed, "
                     "scrubbed or packed)." + nkit;
        return check;
    }
    std::string names;
    // Names two files at most but counts them all: three differing files read "in 3 files (a, b,
    // ...)".
    for (size_t i = 0; i < differing.size() && i < 2; ++i)
        names += (i ? ", " : "") + differing[i];
    if (differing.size() > 2)
        names += ", ...";
    check.status = DiscStatus::differs;
    check.line = "This disc image differs from a good dump in " + std::to_string(differing.size()) +
                 (differing.size() == 1 ? " file (" : " files (") + names + "): dump the disc again." + nkit;
    return check;
}

std::string disc_advice(const DiscFacts& facts, const DiscCheck& check) {
    const ContainerFacts& c = facts.container;
    const char* const choose_ours = "Choose your Zarvel Brimlet (USA) image.";
    // Answered before the container is looked at, since a file that cannot be read says nothing
    // certain about its kind.
    if (check.status == DiscStatus::unreadable)
        return "Close what may hold it open, or copy it to another folder.";
    if (!blocks_build(check))
        return "";
    bool other_game = !c.game_id.empty() && c.game_id != wanted_game_id;
    switch (c.container) {
    case DiscContainer::empty: return "Get it again: the download or copy did not finish.";
    case DiscContainer::unknown:
    case DiscContainer::wii:
    case DiscContainer::wbfs: return choose_ours;
    case DiscContainer::rvz:
    case DiscContainer::wia:
    case DiscContainer::ciso:
    case DiscContainer::gcz:
        // Asked before any advice to convert, which would be wasted effort on another game.
        if (other_game)
            return choose_ours;
        if (c.nkit)
            return "Convert it with NKit's ConvertToISO, then choose the .iso.";
        return "Convert it to ISO in Dolphin, then choose the .iso.";
    case DiscContainer::tgc: return "Choose the whole disc image, not a game from a demo disc.";
    case DiscContainer::zip:
    case DiscContainer::seven_zip:
    case DiscContainer::rar: return "Extract the disc image from it, then choose the image.";
    case DiscContainer::split_part: return "Join the parts into one .iso, then choose it.";
    case DiscContainer::gamecube: break;
    }
    if (other_game)
        return choose_ours;
    // Same order as in quick_verdict: a short file is to be fetched again, and only one of full
    // length is to be dumped again.
    if (facts.size < facts.layout.reach)
        return "Get it again: the download or copy did not finish.";
    return "Dump the disc again.";
}

std::string disc_label(const DiscFacts& facts, const DiscCheck& check) {
    const ContainerFacts& c = facts.container;
    if (check.status == DiscStatus::unreadable)
        return "could not be read";
    // Kinds that set this share the ending below, which adds the game's name when the ID is known;
    // the others return their whole label at once.
    const char* kind = nullptr;
    switch (c.container) {
    case DiscContainer::empty: return "empty file";
    case DiscContainer::unknown: return "not a disc image";
    case DiscContainer::wii: return "Wii disc (" + c.game_id + ")";
    case DiscContainer::rvz: kind = "RVZ image"; break;
    case DiscContainer::wia: kind = "WIA image"; break;
    case DiscContainer::gcz: kind = c.nkit ? "NKit GCZ image" : "GCZ image"; break;
    case DiscContainer::ciso: kind = "CISO image"; break;
    case DiscContainer::wbfs: kind = "WBFS file (Wii)"; break;
    case DiscContainer::tgc: kind = "TGC file"; break;
    case DiscContainer::zip: return c.inner_name.empty() ? "ZIP archive" : "ZIP archive holding " + c.inner_name;
    case DiscContainer::seven_zip: return "7z archive";
    case DiscContainer::rar: return "RAR archive";
    case DiscContainer::split_part: kind = "part of a split image"; break;
    case DiscContainer::gamecube: break;
    }
    if (kind)
        return c.game_id.empty() ? std::string(kind) : std::string(kind) + " of " + game_name_of(c.game_id);
    if (c.game_id != wanted_game_id)
        return game_name_of(c.game_id);
    if (facts.size < facts.layout.reach)
        return "cut short: " + sizes_apart(facts.size, facts.layout.reach).first + " of " +
               sizes_apart(facts.size, facts.layout.reach).second;
    if (!facts.layout.sound)
        return "damaged: " + facts.layout.damage;
    // Another game, a cut and damage are ruled out by now, so the failure left from quick_verdict
    // is a revision or ID that the list lacks.
    if (check.status == DiscStatus::failure)
        return "Zarvel Brimlet (USA), " + check.details + ": not in the port's list";
    return "Zarvel Brimlet (USA), " + check.details;
}
