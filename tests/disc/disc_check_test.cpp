// The disc doctor: containers named from their first bytes, the structure
// read without a hash, the list of good dumps, the verdicts, and the kept
// results.
#include <gtest/gtest.h>

#include "base/paths.h"
#include "tests/helpers/disc_fixture.h"
#include "tests/helpers/test_folder.h"
#include "tests/helpers/zip_fixture.h"

#include <algorithm>
#include <map>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/platform.h"
#include "disc/disc_check.h"
#include "disc/disc_container.h"
#include "disc/disc_hash_cache.h"
#include "disc/disc_verdict.h"
#include "hashes/sha1.h"
#include "state/disc_choice.h"
#include "state/launcher_state.h"

namespace {

// Builds a zero-filled head with some bytes at one offset. Callers that put a four-byte mark in
// front subtract 4 from the offset: "RVZ\x01" + at(0x58 - 4, ...) puts the inner disc header at
// 0x58 of the whole.
std::string at(size_t offset, const std::string& bytes, size_t total = 0x9000) {
    // The larger of the two sizes is taken so that the replace below stays inside the string; an
    // offset past its end would throw.
    std::string head(std::max(total, offset + bytes.size()), '\0');
    head.replace(offset, bytes.size(), bytes);
    return head;
}

std::string gamecube_header(const std::string& id) {
    // 0x440 bytes are the boot header alone, without the system data or the file table. That is
    // enough to name the disc but not to read its layout.
    std::string header = gamecube_image(id).substr(0, 0x440);
    return header;
}

std::string wii_header(const std::string& id) {
    std::string header(0x440, '\0');
    header.replace(0, 6, id);
    // The word at 0x18 is what sets this header apart; the rest is zeros after the six-byte id. A
    // GameCube header carries its own word at 0x1C instead.
    put_be32(header, 0x18, 0x5D1C9EA3u);
    return header;
}

DiscCheck verdict_of(const std::string& head, const std::string& name, const std::string& tail = "") {
    // The layout is left as constructed, so this helper suits heads whose container or game id
    // already decides the verdict. Images that go on to the structure check use facts_of.
    DiscFacts facts;
    facts.size = head.size();
    facts.container = identify_container(head, tail, name, facts.size);
    HashPlan plan;
    // Without a list there is nothing to hash, so the plan is dropped here.
    return quick_verdict(facts, nullptr, &plan);
}

}  // namespace

TEST(DiscContainer, EachKindIsNamedWithWhatToDo) {
    // The archive holds a readme before the image. The ZIP case expects the .iso to be named, so
    // the choice cannot simply be the first entry.
    ZipParts zip = make_zip_parts({{"readme.txt"}, {"Zarvel Brimlet (USA).iso", std::string(100, 'i')}});
    struct Case {
        const char* what;
        std::string head, name;
        DiscContainer container;
        std::string game_id;
        std::string line_part;
    };
    // Some kinds differ by file name alone: both GCZ cases have the same bytes and only
    // ".NKit.gcz" changes the advice. A split part is known from ".part0.iso" or ".part1.ISO" in
    // either letter case, and it is reported as a part even when its first bytes are a sound
    // GameCube header. The inner game id is read at a place that depends on the format: 0x58 for
    // RVZ and WIA, 0x8000 for CISO, 0x200 for WBFS.
    const Case cases[] = {
        {"RVZ of this game", "RVZ\x01" + at(0x58 - 4, gamecube_header("K4WM2T").substr(0, 0x20)), "z.rvz",
         DiscContainer::rvz, "K4WM2T", "This is an RVZ image of Zarvel Brimlet (USA): convert it in Dolphin"},
        {"WIA of another game", "WIA\x01" + at(0x58 - 4, gamecube_header("GALE01").substr(0, 0x20)), "m.wia",
         DiscContainer::wia, "GALE01", "This is a WIA image of another game (GALE01), not Zarvel Brimlet (USA)."},
        {"GCZ", at(0, "\x01\xC0\x0B\xB1"), "z.gcz", DiscContainer::gcz, "", "GCZ (compressed) image: convert it"},
        {"NKit GCZ", at(0, "\x01\xC0\x0B\xB1"), "z.NKit.gcz", DiscContainer::gcz, "", "Dolphin cannot restore it"},
        {"CISO", "CISO" + at(0x8000 - 4, gamecube_header("K4WM2T").substr(0, 0x20)), "z.ciso", DiscContainer::ciso,
         "K4WM2T", "This is a CISO image of Zarvel Brimlet (USA): convert it in Dolphin"},
        {"WBFS", "WBFS" + at(0x200 - 4, wii_header("RMCE01").substr(0, 0x20)), "k.wbfs", DiscContainer::wbfs,
         "RMCE01", "WBFS file, a Wii format"},
        {"TGC", at(0, "\xAE\x0F\x38\xA2") + std::string(0, '\0'), "demo.tgc", DiscContainer::tgc, "", "TGC file"},
        {"ZIP with the image", zip.whole(), "z.zip", DiscContainer::zip, "",
         "ZIP archive holding Zarvel Brimlet (USA).iso: extract it"},
        {"7z", at(0, "7z\xBC\xAF\x27\x1C"), "z.7z", DiscContainer::seven_zip, "", "7z archive: extract"},
        {"RAR", at(0, "Rar!\x1A\x07\x01"), "z.rar", DiscContainer::rar, "", "RAR archive: extract"},
        {"first part of a split image", gamecube_header("K4WM2T"), "Zarvel.part0.iso", DiscContainer::split_part,
         "K4WM2T", "one part of a split image"},
        {"second part", std::string(0x9000, 'x'), "Zarvel.part1.ISO", DiscContainer::split_part, "", "join the parts"},
        {"Wii image", wii_header("RMCE01"), "kart.iso", DiscContainer::wii, "RMCE01", "for the Wii, not the GameCube"},
        {"empty", "", "z.iso", DiscContainer::empty, "", "This file is empty (0 bytes)"},
        {"anything else", std::string(0x9000, 'D'), "z.iso", DiscContainer::unknown, "", "not a GameCube disc image"},
        {"another GameCube game", gamecube_header("GALE01"), "melee.iso", DiscContainer::gamecube, "GALE01",
         "This disc is GALE01, another game (GALE01), not Zarvel Brimlet (USA) K4WM2T."},
        {"another release of this game", gamecube_header("K4WP2T"), "z.iso", DiscContainer::gamecube, "K4WP2T",
         "another release of Zarvel Brimlet (K4WP2T)"},
    };
    for (const Case& c : cases) {
        // The ZIP's directory is at its end: handed in as the tail.
        std::string tail = c.container == DiscContainer::zip ? c.head : "";
        ContainerFacts facts = identify_container(c.head, tail, c.name, c.head.size());
        EXPECT_EQ(facts.container, c.container) << c.what;
        EXPECT_EQ(facts.game_id, c.game_id) << c.what;
        DiscCheck check = verdict_of(c.head, c.name, tail);
        // Every case here ends in failure, a wrong game or release included, so what tells them
        // apart for the player is the text of the line.
        EXPECT_EQ(check.status, DiscStatus::failure) << c.what;
        EXPECT_NE(check.line.find(c.line_part), std::string::npos) << c.what << ": " << check.line;
        EXPECT_LE(check.line.size(), 160u) << c.what << ": a line of the Play page";
    }
    // A ZIP whose directory is out of reach still names its first entry.
    ZipParts first = make_zip_parts({{"Zarvel.iso", std::string(10, 'i')}});
    // The tail is empty, so the name can only come from the entry at the start of the file.
    EXPECT_EQ(identify_container(first.whole(), "", "z.zip", 100).inner_name, "Zarvel.iso");
}

TEST(DiscContainer, AnNKitImageIsAGameCubeImageThatGoesOnToTheStructure) {
    std::string image = gamecube_image();
    // The mark lies inside the boot header and leaves the game id and the GameCube word alone, so
    // the container stays gamecube and the nkit flag is set beside it.
    image.replace(0x200, 4, "NKIT");
    ContainerFacts facts = identify_container(image.substr(0, container_head_size), "", "z.nkit.iso", image.size());
    EXPECT_EQ(facts.container, DiscContainer::gamecube);
    EXPECT_TRUE(facts.nkit);
}

namespace {

// The structure and verdict of an image held in memory.
DiscFacts facts_of(const std::string& image, const std::string& name = "Zarvel.iso", uint64_t size = 0) {
    DiscFacts facts;
    // A size of 0 stands for the image's own length. A larger one claims a padded file without
    // holding its bytes, and that is how a whole disc's size is tested in memory.
    facts.size = size ? size : image.size();
    facts.container = identify_container(image.substr(0, container_head_size), "", name, facts.size);
    // This reader plays the part of the file. It returns true in each case, so a short or empty
    // result means the end of the file and not a failed read.
    facts.layout = read_disc_layout([&](uint64_t offset, size_t count, std::string* bytes) {
        // Without this test the substr below could throw and its length could wrap below zero. A
        // read that starts past the held bytes gives nothing, while one that starts inside them
        // and runs over is filled with zeros.
        if (offset >= facts.size || offset >= image.size()) {
            bytes->clear();
            return true;
        }
        // The read is clipped to the claimed size. With a size of 43,008, a read of 4,096 bytes at
        // 43,000 gives 8 bytes, as a real file would.
        uint64_t end = std::min<uint64_t>({offset + count, facts.size});
        // Past the held bytes a padded (sparse) image reads zeros.
        *bytes = image.substr((size_t)offset, (size_t)(std::min<uint64_t>(end, image.size()) - offset));
        bytes->resize((size_t)(end - offset), '\0');
        return true;
    });
    return facts;
}

}  // namespace

TEST(DiscLayout, TheFileTableGivesEveryFileAndTheReach) {
    // gamecube_image fills this with the place of each file and the end of the last one, so the
    // tests need no offsets of their own for file data.
    FixtureLayout made;
    std::string image = gamecube_image("K4WM2T", 1, fixture_files(), &made);
    DiscFacts facts = facts_of(image);
    ASSERT_TRUE(facts.layout.sound) << facts.layout.damage;
    EXPECT_EQ(facts.layout.revision, 1);
    EXPECT_EQ(facts.layout.disc_number, 0);
    // The reach is the end of the furthest data the disc refers to. The cut-short verdict compares
    // it with the file size, so it has to be exact to the byte.
    EXPECT_EQ(facts.layout.reach, made.end);
    ASSERT_EQ(facts.layout.files.size(), 4u);
    // Paths are joined from the folder entries with a forward slash and come out as UTF-8. Lists
    // and hash results use the same form.
    EXPECT_EQ(facts.layout.files[1].path, "stage/field.arc");
    EXPECT_EQ(facts.layout.files[2].path, "stage/\xC3\xA9t\xC3\xA9.arc");
    EXPECT_EQ(facts.layout.files[2].offset, made.files[2].first);
    EXPECT_EQ(facts.layout.files[3].path, "sound.pak");
}

TEST(DiscLayout, CutShortTrimmedScrubbedAndDamaged) {
    FixtureLayout made;
    std::string image = gamecube_image("K4WM2T", 0, fixture_files(), &made);
    std::string broken_table = image;
    // The file table starts at 0x2600 with entries of 12 bytes. The third word of the root entry
    // is the number of entries, here far more than the table has room for.
    put_be32(broken_table, 0x2600 + 8, 100000);  // the root's entry count beyond the table
    std::string file_past_disc = image;
    // Skipping the root's 12 bytes, the third word of the next entry is a file size. This one is
    // just below 4 GiB, so offset plus size no longer fits in 32 bits; a sum that wrapped would
    // look small and pass.
    put_be32(file_past_disc, 0x2600 + 12 + 8, 0xFFFFFFF0u);  // the first file's size
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t size;
        DiscStatus status;
        std::string line_part;
    };
    // The fixture's files reach 43,008 bytes. An image of that size is fine, one of 43,007 is cut
    // short, and padding up to a whole disc changes nothing. The cut at 0x2610 falls 16 bytes into
    // the file table, and the cut at 300 falls inside the boot header.
    const Case cases[] = {
        {"trimmed right after its last file", image, 0, DiscStatus::fine, "its header and file table are sound"},
        {"a whole disc's size, zeros after the files", image, full_disc_size, DiscStatus::fine, "disc 1, revision 0"},
        {"one byte short", image.substr(0, image.size() - 1), 0, DiscStatus::failure,
         "This disc image is cut short: it ends at 43,007 bytes but its files reach 43,008 bytes."},
        {"cut inside the file table", image.substr(0, 0x2610), 0, DiscStatus::failure, "is cut short"},
        {"only the first 300 bytes", image.substr(0, 300), 0, DiscStatus::failure, "is cut short"},
        {"a file table that makes no sense", broken_table, 0, DiscStatus::failure,
         "This disc image is damaged: its file table makes no sense. Dump the disc again."},
        {"a file past the end of a disc", file_past_disc, 0, DiscStatus::failure, "past the end of a GameCube disc"},
    };
    for (const Case& c : cases) {
        HashPlan plan;
        DiscCheck check = quick_verdict(facts_of(c.bytes, "Zarvel.iso", c.size), nullptr, &plan);
        EXPECT_EQ(check.status, c.status) << c.what << ": " << check.line;
        EXPECT_NE(check.line.find(c.line_part), std::string::npos) << c.what << ": " << check.line;
    }
    // Sizes in megabytes as the player reads them.
    std::string header = image.substr(0, 0x440);
    // The word at 0x424 is where the file table starts. Moving it to 4,096 bytes before the end of
    // a whole disc puts the reach near 1,459,978,240 bytes, shown as 1.4 GB.
    put_be32(header, 0x424, (uint32_t)(full_disc_size - 0x1000));
    // The header is all that is held in memory; the size is only claimed. The 5 extra bytes vanish
    // in the rounding to 812 MB.
    DiscFacts far = facts_of(header, "z.iso", 812 * 1024 * 1024 + 5);
    HashPlan plan;
    EXPECT_EQ(quick_verdict(far, nullptr, &plan).line,
              "This disc image is cut short: it ends at 812 MB but its files reach 1.4 GB. The download or copy did "
              "not finish; get it again.");
}

TEST(GoodDumps, RecordsCommentsAndMalformedLines) {
    const std::string sha = std::string(40, 'a');
    GoodDumps dumps = parse_good_dumps("\xEF\xBB\xBF# the port's good dumps\r\n"
                                       "disc K4WM2T 0 1459978240 " + sha + " Zarvel Brimlet (USA)\r\n"
                                       "file K4WM2T 0 3000 " + sha + " stage/field.arc\n"
                                       "file K4WM2T 0 1500 " + sha + " stage/\xC3\xA9t\xC3\xA9 two.arc\n"
                                       "patch K4WM2T whatever comes\n"
                                       "\n"
                                       "disc K4WM2T 0 1459978240 " + std::string(40, 'A') + " upper-case hex\n"
                                       "disc K4WM2T x 1459978240 " + sha + " Bad revision\n"
                                       "file K4WM2 0 10 " + sha + " short.id\n"
                                       "disc K4WM2T 0 1459978240 " + sha + "\n"
                                       "file K4WM2T 0 12a " + sha + " size\n");
    ASSERT_EQ(dumps.discs.size(), 1u);
    EXPECT_EQ(dumps.discs[0].name, "Zarvel Brimlet (USA)");
    EXPECT_EQ(dumps.discs[0].size, full_disc_size);
    ASSERT_EQ(dumps.files.size(), 2u);
    EXPECT_EQ(dumps.files[1].name, "stage/\xC3\xA9t\xC3\xA9 two.arc");
    ASSERT_EQ(dumps.skipped.size(), 5u);
    EXPECT_EQ(dumps.skipped[0], "discs.txt line 7 skipped: the SHA-1 must be 40 lower-case hex digits.");
    EXPECT_EQ(dumps.skipped[1], "discs.txt line 8 skipped: the revision must be a number from 0 to 255.");
    EXPECT_EQ(dumps.skipped[3], "discs.txt line 10 skipped: expected 6 fields.");
}

namespace {

// A list made from the fixture itself: the whole image at `disc_size` and
// every file but the banner.
std::string list_for(const std::string& image, uint64_t disc_size, const std::string& id = "K4WM2T", int revision = 0) {
    // The hash is taken over the image padded with zeros to the listed size, since write_image and
    // facts_of give the same zeros for a padded file.
    std::string padded = image;
    padded.resize((size_t)disc_size, '\0');
    std::string text = "disc " + id + " " + std::to_string(revision) + " " + std::to_string(disc_size) + " " +
                       sha1_of(padded) + " Zarvel Brimlet (USA)\n";
    for (const FixtureFile& f : fixture_files())
        if (f.path != "opening.bnr")
            text += "file " + id + " " + std::to_string(revision) + " " + std::to_string(f.bytes.size()) + " " +
                    sha1_of(f.bytes) + " " + f.path + "\n";
    return text;
}

// A size of 0 stands for the image's own length, as in facts_of.
struct VerdictCase {
    const char* what;
    std::string image;
    uint64_t size;
    DiscStatus status;
    std::string line_part;
};

// Does in memory what the hash worker does on a file: it computes just the hashes the plan asks
// for, so a verdict that needed one left out of the plan would show here.
ImageHashes hashes_for(const std::string& image, uint64_t size, const HashPlan& plan) {
    ImageHashes hashes;
    std::string padded = image;
    padded.resize((size_t)size, '\0');
    if (plan.whole)
        hashes.whole = sha1_of(padded);
    for (const DiscFile& file : plan.files)
        hashes.files[file.path] = sha1_of(padded.substr((size_t)file.offset, (size_t)file.size));
    return hashes;
}

}  // namespace

TEST(DiscVerdict, AgainstTheListOfGoodDumps) {
    FixtureLayout made;
    const std::string image = gamecube_image("K4WM2T", 0, fixture_files(), &made);
    // 0x40000 is 262,144 bytes, well above the fixture's 43,008. The full-size cases therefore
    // have padding, and the trimmed ones have a size the disc record does not match.
    const uint64_t disc_size = 0x40000;  // this list's "whole disc"
    GoodDumps dumps = parse_good_dumps(list_for(image, disc_size));
    std::string inside = image;
    // Flipping one bit with XOR changes the byte whatever it was, where writing a fixed value
    // might not. The size stays the same, so only the hashes can tell.
    inside[(size_t)made.files[1].first + 7] ^= 1;  // stage/field.arc
    std::string outside = image;
    outside[0x2590] ^= 1;  // between the boot program and the file table: in no file
    // Starts from the image already changed in stage/field.arc, so two listed files differ, and
    // the line must name them in table order.
    std::string two_files = inside;
    two_files[(size_t)made.files[3].first] ^= 1;  // sound.pak too
    std::string nkit = image;
    nkit.replace(0x200, 4, "NKIT");
    // The whole-image hash decides good_dump. When it does not match, or the size rules it out,
    // the files are compared one by one: all equal gives files_match, a single different one gives
    // differs and is named. A wrong game or revision fails before any hash counts.
    const VerdictCase cases[] = {
        {"the good dump", image, disc_size, DiscStatus::good_dump, "A good dump of Zarvel Brimlet (USA)."},
        {"trimmed after its last file", image, 0, DiscStatus::files_match, "Every file the build uses matches"},
        {"a byte outside any file", outside, disc_size, DiscStatus::files_match, "Every file the build uses matches"},
        {"an NKit image", nkit, 0, DiscStatus::files_match, "restore a full image with NKit's ConvertToISO"},
        {"a byte inside a listed file", inside, disc_size, DiscStatus::differs,
         "This disc image differs from a good dump in 1 file (stage/field.arc): dump the disc again."},
        {"two files", two_files, 0, DiscStatus::differs,
         "This disc image differs from a good dump in 2 files (stage/field.arc, sound.pak): dump the disc again."},
        {"another game", gamecube_image("GALE01"), 0, DiscStatus::failure, "This disc is GALE01"},
        {"a revision the list does not hold", gamecube_image("K4WM2T", 2), 0, DiscStatus::failure,
         "This is Zarvel Brimlet (USA) revision 2; the port is built from revision 0."},
    };
    for (const VerdictCase& c : cases) {
        uint64_t size = c.size ? c.size : c.image.size();
        DiscFacts facts = facts_of(c.image, "Zarvel.iso", size);
        HashPlan plan;
        DiscCheck quick = quick_verdict(facts, &dumps, &plan);
        if (c.status != DiscStatus::failure) {
            EXPECT_EQ(quick.status, DiscStatus::checking) << c.what;
            // Hashing a whole image is worth its time only when the size equals the listed one.
            // With any other size the hash could not match, so the plan asks for the files alone.
            EXPECT_EQ(plan.whole, size == disc_size) << c.what;
        }
        // Failure cases pass through here as well: final_verdict has to repeat the failure and not
        // turn it into a match because no hash disagrees.
        DiscCheck check = final_verdict(facts, dumps, hashes_for(c.image, size, plan));
        EXPECT_EQ(check.status, c.status) << c.what << ": " << check.line;
        EXPECT_NE(check.line.find(c.line_part), std::string::npos) << c.what << ": " << check.line;
    }
    // A listed file the image does not hold counts as differing.
    std::vector<FixtureFile> fewer = fixture_files();
    // Drops sound.pak, the last file. The image itself is sound and complete, so just the
    // comparison with the list can notice.
    fewer.pop_back();
    std::string short_of_one = gamecube_image("K4WM2T", 0, fewer);
    DiscFacts facts = facts_of(short_of_one);
    HashPlan plan;
    // Called for the plan; the status it returns is not looked at.
    quick_verdict(facts, &dumps, &plan);
    DiscCheck check = final_verdict(facts, dumps, hashes_for(short_of_one, short_of_one.size(), plan));
    EXPECT_EQ(check.line, "This disc image differs from a good dump in 1 file (sound.pak): dump the disc again.");
}

namespace {

// Gives each test its own port folder, with launcher for the list and saves for the kept results,
// while g_state and the workers are shared by the whole program. Whatever a test sets there has to
// be put back in TearDown.
struct ChosenDisc : ::testing::Test {
    // The accent in the folder name sends a non-ASCII path through every step. The tests hand
    // string() to utf8_to_utf16, so that narrow form has to be UTF-8.
    std::filesystem::path root = fresh_test_folder("zb disc doctor \xC3\xA9");
    // Read while the fixture is constructed, before SetUp changes the port folder.
    std::wstring saved_root = port_folder();
    void SetUp() override {
        set_port_folder(utf8_to_utf16(root.string()));
        // An ofstream does not create folders, so launcher must exist before a test writes
        // discs.txt.
        std::filesystem::create_directories(root / "launcher");
    }
    void TearDown() override {
        // Comes first: a worker still running could write to the state being reset below, or hold
        // a file open in the folder about to be removed.
        stop_disc_checks();
        g_state.frame_count = 0;
        set_port_folder(saved_root);
        g_state.disc_image_path.clear();
        g_state.disc_check = DiscCheck();
        g_state.baserom_check = DiscCheck();
        std::error_code ignored;
        // The error is swallowed because a leftover folder should not fail a test that has passed.
        std::filesystem::remove_all(root, ignored);
    }
    // An image on the port's list, written to `folder` and chosen at `frame`.
    void choose_listed_image(const char* folder, int32_t frame) {
        const std::string image = gamecube_image();
        // The temporary stream closes at the end of this statement, so the list is complete on
        // disk before choose_disc_image starts a look that needs it.
        std::ofstream(root / "launcher" / "discs.txt", std::ios::binary) << list_for(image, image.size());
        std::filesystem::path disc = root / folder / "game.iso";
        write_image(disc, image, 0);
        // Set before the choice, because the frame count decides whether the hash may follow the
        // look at once or has to wait.
        g_state.frame_count = frame;
        choose_disc_image(utf8_to_utf16(disc.string()));
    }
    DiscCheck choose(const std::filesystem::path& path) {
        choose_disc_image(utf8_to_utf16(path.string()));
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(wait_for_disc_checks(60));
        return g_state.disc_check;
    }
};

}  // namespace

TEST_F(ChosenDisc, HashedOnceThenKeptUntilTheFileChanges) {
    const std::string image = gamecube_image();
    // The list gives the full disc size, so this image qualifies for the whole hash and can reach
    // good_dump.
    std::ofstream(root / "launcher" / "discs.txt", std::ios::binary) << list_for(image, full_disc_size);
    std::filesystem::path disc = root / "Mes jeux \xC3\xA9t\xC3\xA9" / "Zarvel Brimlet.iso";
    write_image(disc, image, full_disc_size);  // sparse: a whole disc's size on no disk space

    choose_disc_image(utf8_to_utf16(disc.string()));
    // choose_disc_image returns before the outcome is known; the state shows checking until the
    // worker's result is taken over.
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::checking);
    ASSERT_TRUE(wait_for_disc_checks(120));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::good_dump) << g_state.disc_check.line;
    EXPECT_EQ(g_state.disc_check.line, "A good dump of Zarvel Brimlet (USA).");
    EXPECT_EQ(g_state.disc_check.sha1.size(), 40u);
    std::string kept = read_whole_file(utf8_to_utf16((root / "saves" / "disc_checks.txt").string()));
    // The kept record holds both the path and the hash, which is what lets the next choice of this
    // file skip the hashing.
    EXPECT_NE(kept.find(disc.string()), std::string::npos);
    EXPECT_NE(kept.find(g_state.disc_check.sha1), std::string::npos);

    // The same file again: answered by its look from what was kept, no hash.
    choose_disc_image(utf8_to_utf16(disc.string()));
    // Waiting for the look alone is the point: good_dump straight after it means that the verdict
    // came from the kept hashes.
    ASSERT_TRUE(wait_for_disc_looks(30));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::good_dump);

    // Changed (a byte in a listed file, and a newer time): hashed again, and now it differs.
    {
        // Opening for both reading and writing keeps the rest of the file, where writing alone
        // would empty it. The size stays the same, so only the time can show the change.
        std::fstream file(disc, std::ios::in | std::ios::out | std::ios::binary);
        FixtureLayout made;
        // The image is built again just to learn where the third file starts; its bytes are not
        // used.
        gamecube_image("K4WM2T", 0, fixture_files(), &made);
        file.seekp((std::streamoff)made.files[2].first);
        file.put('X');
    }
    // Kept results are found by path, size and modified time. The time is moved 5 seconds on
    // because the write may fall so close to the first one that the two times look equal.
    std::filesystem::last_write_time(disc, std::filesystem::last_write_time(disc) + std::chrono::seconds(5));
    choose_disc_image(utf8_to_utf16(disc.string()));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::checking);
    ASSERT_TRUE(wait_for_disc_checks(120));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::differs);
    // A disc that differs in a listed file stops the build, unlike one that is merely not
    // verified.
    EXPECT_TRUE(blocks_build(g_state.disc_check));
    EXPECT_NE(g_state.disc_check.line.find("stage/\xC3\xA9t\xC3\xA9.arc"), std::string::npos);
}

// baserom\'s image is looked at right after the first frame; its hash waits
// until the window's first, slowest frames are out.
TEST_F(ChosenDisc, AHashAskedForInTheFirstFramesStartsOnceTheyAreOut) {
    choose_listed_image("baserom \xC3\xA9", 1);
    ASSERT_EQ(g_state.disc_check.status, DiscStatus::checking);
    ASSERT_TRUE(wait_for_disc_looks(30));  // the look is done; the hash is asked for
    // Takes the look's outcome over into g_state. It is also the moment at which a hash could
    // start, and at frame 1 it must not.
    poll_disc_checks();
    EXPECT_TRUE(slot_hash_waiting(chosen_disc_slot)) << "nothing hashed during the first frames";
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::checking) << "nothing hashed during the first frames";
    // The results file is written after a hash, so its absence shows that none has finished.
    EXPECT_FALSE(std::filesystem::exists(root / "saves" / "disc_checks.txt"));

    g_state.frame_count = 10;
    // The status changes when the outcome is polled, so the loop has to poll as the UI would.
    // 6,000 rounds of 10 ms set a limit of about a minute.
    for (int poll = 0; poll < 6000 && g_state.disc_check.status == DiscStatus::checking; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        poll_disc_checks();
    }
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::good_dump) << g_state.disc_check.line;
    EXPECT_TRUE(std::filesystem::exists(root / "saves" / "disc_checks.txt"));
}

// Past the first frames the hash follows the look on its worker, without
// waiting for the UI thread to take the look's outcome first; a cancel then
// stops that hash and the image stays chosen, unverified.
TEST_F(ChosenDisc, AHashAskedForLaterFollowsTheLookAndACancelStillStopsIt) {
    choose_listed_image("later [1] \xC3\xA9", 10);
    const std::filesystem::path kept = root / "saves" / "disc_checks.txt";
    // With no poll in this loop, the file can appear only if the worker goes from the look to the
    // hash and saves the result by itself.
    for (int wait = 0; wait < 6000 && !std::filesystem::exists(kept); ++wait)  // no poll meanwhile
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(kept)) << "the hash waited for the UI thread";
    // Now the finished result is taken over into g_state.
    ASSERT_TRUE(wait_for_disc_checks(60));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::good_dump) << g_state.disc_check.line;

    // Removed so that the last check of this test speaks for the cancelled hash and not for the
    // finished one before it.
    std::filesystem::remove(kept);
    const std::string image = gamecube_image();
    std::filesystem::path whole = root / "whole.iso";
    std::ofstream(root / "launcher" / "discs.txt", std::ios::binary) << list_for(image, full_disc_size);
    // A whole disc's size, 1,459,978,240 bytes, keeps the hash busy long enough to be cancelled
    // while it runs.
    write_image(whole, image, full_disc_size);
    choose_disc_image(utf8_to_utf16(whole.string()));
    ASSERT_TRUE(wait_for_disc_looks(30));
    // Nothing is waiting because the hash has already been started, so the cancel below meets a
    // running one.
    EXPECT_FALSE(slot_hash_waiting(chosen_disc_slot));
    ASSERT_EQ(g_state.disc_check.status, DiscStatus::checking) << g_state.disc_check.line;
    cancel_disc_check();
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::not_verified) << g_state.disc_check.line;
    EXPECT_FALSE(std::filesystem::exists(kept)) << "a cancelled hash is not kept";
}

TEST_F(ChosenDisc, WithoutAListNothingIsHashedAndCancelLeavesItUnverified) {
    std::filesystem::path disc = root / "Zarvel.iso";
    write_image(disc, gamecube_image(), full_disc_size);
    choose_disc_image(utf8_to_utf16(disc.string()));
    EXPECT_EQ(g_state.disc_check.line, looking_line) << "nothing read on the UI thread";
    ASSERT_TRUE(wait_for_disc_looks(30));
    // The structure was read and is sound, but with no list to compare against, fine is the best
    // verdict there is.
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::fine) << "no list: no hashing";
    EXPECT_FALSE(std::filesystem::exists(root / "saves" / "disc_checks.txt"));

    std::ofstream(root / "launcher" / "discs.txt", std::ios::binary)
        << list_for(gamecube_image(), full_disc_size) << "disc broken line\n";
    choose_disc_image(utf8_to_utf16(disc.string()));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::checking);
    cancel_disc_check();
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::not_verified);
    // A cancelled check leaves the player free to build; the image is unproven but not known to be
    // bad.
    EXPECT_FALSE(blocks_build(g_state.disc_check));
    // Workers may add to the log, so it is read under its mutex.
    std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
    ASSERT_FALSE(g_state.log.lines.empty());
    EXPECT_EQ(g_state.log.lines.back(), "discs.txt line 5 skipped: expected 6 fields.");
}

TEST_F(ChosenDisc, AnUnreadableFileIsToldApartFromAWrongDisc) {
    // A file that cannot be opened says nothing about the disc, so it gets a status of its own;
    // GALE01 below is readable and simply wrong.
    DiscCheck gone = choose(root / "gone.iso");
    EXPECT_EQ(gone.status, DiscStatus::unreadable);
    EXPECT_EQ(gone.line, "Could not read the disc image.");
    write_image(root / "melee.iso", gamecube_image("GALE01"));
    EXPECT_EQ(choose(root / "melee.iso").status, DiscStatus::failure);
    // A refused image stays the chosen one, so the page can show the path together with its
    // verdict.
    EXPECT_EQ(g_state.disc_image_path, utf8_to_utf16((root / "melee.iso").string()));
}

TEST(DiscHashCache, ReadBackAndBadLinesPassedOver) {
    std::vector<CachedImage> images;
    CachedImage a;
    a.path = "C:\\Jeux \xC3\xA9t\xC3\xA9\\z.iso";
    a.size = 5;
    // Negative on purpose: modified times are signed and must survive the text form.
    a.modified = -3;
    a.hashes.whole = std::string(40, '1');
    a.hashes.files["stage/\xC3\xA9.arc"] = std::string(40, '2');
    remember_image(&images, a);
    CachedImage b = a;
    b.hashes.whole.clear();
    b.size = 6;
    // Replacing goes by path alone, while find_cached also wants the same size and time. Size 6
    // takes the place of size 5, and the old pair is no longer found.
    remember_image(&images, b);  // the same path: replaces it
    ASSERT_EQ(images.size(), 1u);
    // A file line belongs to the image line above it. After a broken image line the orphan is
    // dropped; joined to the last good image it would give that one two files.
    std::string text = disc_cache_text(images) + "image\tbroken\n" + "file\torphan\t" + std::string(40, '3') + "\n";
    std::vector<CachedImage> back = parse_disc_cache(text);
    ASSERT_EQ(back.size(), 1u);
    // An empty whole hash is a valid record, for an image of which only the files were hashed, and
    // it reads back as empty.
    EXPECT_EQ(back[0].hashes.whole, "");
    EXPECT_EQ(back[0].hashes.files.at("stage/\xC3\xA9.arc"), std::string(40, '2'));
    EXPECT_EQ(back[0].hashes.files.size(), 1u);
    EXPECT_NE(find_cached(back, a.path, 6, -3), nullptr);
    EXPECT_EQ(find_cached(back, a.path, 5, -3), nullptr);
    EXPECT_EQ(find_cached(back, a.path, 6, -2), nullptr);
}

// A number too large for its field is a damaged line like any other: passed
// over, never an exception at start-up.
TEST(DiscHashCache, NumbersPastTheirFieldArePassedOver) {
    const std::string whole(40, 'a');
    // The first size is above the largest unsigned 64-bit number and the second image's time is
    // below the smallest signed one. The last line holds exactly those two limits and must be
    // kept.
    const std::string text = "image\tC:\\big.iso\t99999999999999999999\t1\t" + whole + "\n" +
                             "file\tsys/main.dol\t" + whole + "\n" +
                             "image\tC:\\late.iso\t5\t-99999999999999999999\t-\n" +
                             "image\tC:\\fine [1].iso\t18446744073709551615\t-9223372036854775808\t" + whole + "\n";
    std::vector<CachedImage> back;
    ASSERT_NO_THROW(back = parse_disc_cache(text));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].path, "C:\\fine [1].iso");
    EXPECT_EQ(back[0].size, 18446744073709551615ull);
    EXPECT_EQ(back[0].modified, INT64_MIN);
    EXPECT_TRUE(back[0].hashes.files.empty());  // the file line went with its broken image
}

namespace {

// The fixture image with its file table replaced by `table` (entries, then names).
std::string with_file_table(const std::string& table) {
    // Everything before 0x2600 is kept, so the header and system data stay sound and the table
    // alone decides. The file data is gone, which is why the entries made below have size 0.
    std::string image = gamecube_image().substr(0, 0x2600) + table;
    // The word at 0x428 is the table's size, and the reader would otherwise go by the old one.
    put_be32(image, 0x428, (uint32_t)table.size());
    return image;
}

// An entry is 12 bytes: a folder flag, a name offset in three bytes, and two words. For a file
// these are offset and size, for a folder its parent's index and the index after its last entry.
std::string table_entry(bool folder, uint32_t name_at, uint32_t a, uint32_t b) {
    std::string entry(12, '\0');
    put_be32(entry, 0, name_at);
    // Written after the name offset, whose top byte shares this place. Offsets below 16 MiB leave
    // that byte zero, so nothing is lost.
    entry[0] = folder ? 1 : 0;
    put_be32(entry, 4, a);
    put_be32(entry, 8, b);
    return entry;
}

// `files` files with names of `name_length` bytes: one name for all of them
// (which a crafted table may do), or each its own.
std::string long_name_table(uint32_t files, size_t name_length, bool shared) {
    // Offset 0 holds an empty name for the root, so the first real name starts at 1, which is the
    // offset the shared form gives to all files.
    std::string table = table_entry(true, 0, 0, files + 1), names(1, '\0');
    for (uint32_t i = 0; i < files; ++i) {
        // The entry takes the length of names before the new name is appended, which is where that
        // name will start.
        table += table_entry(false, shared ? 1 : (uint32_t)names.size(), 0x2600, 0);
        if (!shared || i == 0) {
            std::string number = std::to_string(i);
            // name_length must not be smaller than the digits of the number, or the unsigned
            // subtraction wraps.
            names += std::string(name_length - number.size(), 'x') + number + std::string(1, '\0');
        }
    }
    return table + names;
}

// `depth` folders each inside the one before, named with `name_length`
// bytes, then `files` files in the deepest ("f0", "f1", ...).
std::string nested_table(uint32_t depth, size_t name_length, uint32_t files) {
    uint32_t count = 1 + depth + files;
    std::string table = table_entry(true, 0, 0, count);
    // Folder i has folder i - 1 as its parent and ends at the last entry, so each one encloses all
    // that follow. They all share the name at offset 1.
    for (uint32_t i = 1; i <= depth; ++i)
        table += table_entry(true, 1, i - 1, count);
    std::string names = std::string(1, '\0') + std::string(name_length, 'd') + std::string(1, '\0');
    for (uint32_t i = 0; i < files; ++i) {
        table += table_entry(false, (uint32_t)names.size(), 0x2600, 0);
        names += "f" + std::to_string(i) + std::string(1, '\0');
    }
    return table + names;
}

}  // namespace

// A crafted file table costs no more than a small multiple of itself: a name,
// a depth or a total of path bytes past what a GameCube table can mean is
// damaged at once.
TEST(DiscLayout, CraftedTablesAreDamagedAtOnce) {
    // The first two pairs sit on either side of a limit: 255 bytes for a name, 64 folders for the
    // depth. The last table is about 72 KB, with each name and the depth allowed, yet 4,000 paths
    // of some 15,060 bytes would come to 60 MB; just the total can stop it.
    const struct {
        const char* what;
        std::string table;
        bool sound;
    } cases[] = {
        {"1,000 files with names of 255 bytes", long_name_table(1000, 255, false), true},
        {"1,000 files with names of 256 bytes", long_name_table(1000, 256, false), false},
        {"500 files sharing a 100,000-byte name", long_name_table(500, 100000, true), false},
        {"64 nested folders", nested_table(64, 8, 1), true},
        {"65 nested folders", nested_table(65, 8, 1), false},
        {"3,000 nested folders", nested_table(3000, 1, 1), false},
        {"4,000 files 60 folders of 250 bytes deep", nested_table(60, 250, 4000), false},
    };
    for (const auto& c : cases) {
        DiscLayout layout = facts_of(with_file_table(c.table)).layout;
        EXPECT_EQ(layout.sound, c.sound) << c.what << ": " << layout.damage;
        if (!c.sound)
            EXPECT_EQ(layout.damage, "its file table makes no sense") << c.what;
        size_t path_bytes = 0;
        for (const DiscFile& file : layout.files)
            path_bytes += file.path.size();
        // Checked for damaged tables as well, because the paths gathered before the reader gives
        // up cost memory too. The extra 1 MiB leaves room for small tables.
        EXPECT_LE(path_bytes, 4 * c.table.size() + 1024 * 1024) << c.what;
    }
}

// Whatever its table says, an image larger than a whole GameCube disc is not sound.
TEST(DiscLayout, AnImageLargerThanADiscIsDamaged) {
    std::filesystem::path root = fresh_test_folder("zb disc size [\xC3\xA9]");
    write_image(root / "whole.iso", gamecube_image(), full_disc_size);
    // One byte over is enough. Both files hold the same image, so size is the one thing that
    // differs.
    write_image(root / "larger.iso", gamecube_image(), full_disc_size + 1);
    EXPECT_EQ(quick_disc_check(utf8_to_utf16((root / "whole.iso").string())).status, DiscStatus::fine);
    DiscCheck larger = quick_disc_check(utf8_to_utf16((root / "larger.iso").string()));
    EXPECT_EQ(larger.status, DiscStatus::failure);
    EXPECT_EQ(larger.line, "This disc image is damaged: it is larger than a GameCube disc. Dump the disc again.");
    std::filesystem::remove_all(root);
}

// A list without a single record (empty, or UTF-16 as Notepad may save it)
// counts as no list, with a line in the log: the right disc is never
// refused as a game the list does not hold.
TEST_F(ChosenDisc, AListWithoutRecordsIsNoList) {
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("disc K4WM2T 0 1459978240 " + std::string(40, '0') + " Zarvel Brimlet (USA)\n"))
        utf16 += std::string(1, c) + '\0';
    write_image(root / "disc [1].iso", gamecube_image());
    for (const std::string& list : {std::string(), std::string("# only a comment\n"), utf16}) {
        std::ofstream(root / "launcher" / "discs.txt", std::ios::binary) << list;
        // Cleared on each round, so the line found below was written for this list and not for the
        // one before.
        clear_log(g_state.log);
        DiscCheck check = choose(root / "disc [1].iso");
        EXPECT_EQ(check.status, DiscStatus::fine) << check.line;
        // The lock ends with the loop body, before the next round clears the log and starts a new
        // check that may write to it.
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        EXPECT_NE(std::find(g_state.log.lines.begin(), g_state.log.lines.end(), no_records_line),
                  g_state.log.lines.end());
    }
}

// Outside names are shown and reported as one line, without escape codes;
// a file that ends inside its boot header is cut short whatever it says.
TEST(DiscContainer, OutsideNamesAndTinyFiles) {
    ZipParts zip = make_zip_parts({{"\x1B[31mZarvel\nPASS: install done.iso", std::string(10, 'i')}});
    std::string whole = zip.whole();
    // The head is cut to 64 bytes and the whole archive is passed as the tail, so the name is read
    // from the directory at the end.
    ContainerFacts facts = identify_container(whole.substr(0, 64), whole, "game.zip", whole.size());
    // The escape and the line feed each become U+FFFD, three bytes in UTF-8. The other characters
    // stay, so the name remains recognisable.
    EXPECT_EQ(facts.inner_name, "\xEF\xBF\xBD[31mZarvel\xEF\xBF\xBDPASS: install done.iso");
    DiscFacts zipped;
    zipped.size = whole.size();
    zipped.container = facts;
    HashPlan plan;
    DiscCheck check = quick_verdict(zipped, nullptr, &plan);
    EXPECT_EQ(check.line.find_first_of("\n\r\x1B"), std::string::npos) << check.line;

    std::string magic_only(32, '\0');
    // The word fills bytes 28 to 31, the last four of the file. This is the smallest file that
    // still counts as a GameCube image.
    put_be32(magic_only, 0x1C, 0xC2339F3Du);
    DiscCheck tiny = quick_verdict(facts_of(magic_only), nullptr, &plan);
    EXPECT_EQ(tiny.status, DiscStatus::failure);
    // rfind from position 0 returns 0 only when the line starts with this text.
    EXPECT_EQ(tiny.line.rfind("This disc image is cut short: it ends at 32 bytes", 0), 0u) << tiny.line;
}

// The system data as players' tools extract it, for a list to name; and a
// table with two entries that are one file on Windows is damaged.
TEST(DiscLayout, SystemDataAndNamesThatAreOneFileOnWindows) {
    DiscLayout layout = facts_of(gamecube_image()).layout;
    ASSERT_TRUE(layout.sound) << layout.damage;
    std::map<std::string, std::string> system;  // "offset size" by name
    for (const DiscFile& file : layout.system_files)
        system[file.path] = std::to_string(file.offset) + " " + std::to_string(file.size);
    // The four parts follow one another without a gap: 0 + 1,088, then 1,088 + 8,192 = 9,280, then
    // 9,280 + 64 = 9,344, and the boot program ends at 9,664.
    EXPECT_EQ(system["sys/boot.bin"], "0 1088");
    EXPECT_EQ(system["sys/bi2.bin"], "1088 8192");
    EXPECT_EQ(system["sys/apploader.img"], "9280 64");  // its header and 0x20 bytes of code
    EXPECT_EQ(system["sys/main.dol"], "9344 320");      // its header and its one section
    EXPECT_EQ(system.size(), 4u);

    // Names are compared as Windows would open them, ignoring letter case beyond ASCII too and
    // dropping trailing dots and blanks. In the folder case the file names differ, yet stage and
    // STAGE would be one folder on disk.
    const struct {
        const char* what;
        std::vector<FixtureFile> files;
        bool sound;
    } cases[] = {
        {"the same path twice", {{"sound.pak", "a"}, {"sound.pak", "b"}}, false},
        {"two letter cases", {{"sound.pak", "a"}, {"SOUND.PAK", "b"}}, false},
        {"a trailing dot", {{"sound.pak", "a"}, {"sound.pak.", "b"}}, false},
        {"a trailing blank", {{"sound.pak", "a"}, {"sound.pak ", "b"}}, false},
        {"non-ASCII letters in two cases", {{"\xC3\xA9t\xC3\xA9.arc", "a"}, {"\xC3\x89T\xC3\x89.arc", "b"}}, false},
        {"one folder under two names", {{"stage/a.arc", "a"}, {"STAGE/b.arc", "b"}}, false},
        {"names that differ", {{"sound.pak", "a"}, {"sound.pak2", "b"}, {"sound pak", "c"}}, true},
    };
    for (const auto& c : cases) {
        DiscLayout l = facts_of(gamecube_image("K4WM2T", 0, c.files)).layout;
        EXPECT_EQ(l.sound, c.sound) << c.what;
        if (!c.sound)
            EXPECT_EQ(l.damage, "two of its files are one file on Windows") << c.what;
    }
}

// The verdict covers what the build uses: a listed boot program is checked
// like any listed file, and a listed name is found as Windows opens it.
TEST(DiscVerdict, ListedSystemDataAndNamesAsWindowsOpensThem) {
    const std::string image = gamecube_image();
    // The same place and length as sys/main.dol in the layout: 0x2480 is 9,344 and 0x140 is 320.
    const std::string dol = image.substr(0x2480, 0x140);
    // No disc record here, so files_match is the best this image can reach. The second name is
    // spelled in other letter cases than the image's stage/field.arc and must still find it.
    std::string list = "file K4WM2T 0 " + std::to_string(dol.size()) + " " + sha1_of(dol) + " sys/main.dol\n" +
                       "file K4WM2T 0 3000 " + sha1_of(std::string(3000, 'f')) + " STAGE/Field.arc\n";
    GoodDumps dumps = parse_good_dumps(list);
    std::string new_boot_program = image;
    // The program's header takes 0x100 bytes, so this is byte 5 of its code.
    new_boot_program[0x2480 + 0x100 + 5] ^= 1;  // inside its one code section
    const VerdictCase cases[] = {
        {"the good image", image, 0, DiscStatus::files_match, "Every file the build uses matches"},
        {"its boot program changed", new_boot_program, 0, DiscStatus::differs,
         "This disc image differs from a good dump in 1 file (sys/main.dol): dump the disc again."},
    };
    for (const VerdictCase& c : cases) {
        DiscFacts facts = facts_of(c.image);
        HashPlan plan;
        EXPECT_EQ(quick_verdict(facts, &dumps, &plan).status, DiscStatus::checking) << c.what;
        // Two, one for each listed name: files and system data that the list does not mention are
        // not hashed.
        EXPECT_EQ(plan.files.size(), 2u) << c.what;
        DiscCheck check = final_verdict(facts, dumps, hashes_for(c.image, c.image.size(), plan));
        EXPECT_EQ(check.status, c.status) << c.what << ": " << check.line;
        EXPECT_NE(check.line.find(c.line_part), std::string::npos) << c.what << ": " << check.line;
    }
}

// A read that comes up short while hashing (the file was cut meanwhile) is
// never a match: the image is unreadable, and that blocks the build.
TEST_F(ChosenDisc, AShortReadWhileHashingIsNeverAMatch) {
    const std::string image = gamecube_image();
    std::ofstream(root / "launcher" / "discs.txt", std::ios::binary) << list_for(image, full_disc_size);
    std::filesystem::path disc = root / "cut [1] \xC3\xA9.iso";
    write_image(disc, image, full_disc_size);
    g_state.frame_count = 0;  // the hash waits for the first frames to be out
    choose_disc_image(utf8_to_utf16(disc.string()));
    // The look has to end while the file still has its full size. A look after the cut would judge
    // the smaller file by its structure, and the short read under test would not happen.
    ASSERT_TRUE(wait_for_disc_looks(30));
    poll_disc_checks();
    ASSERT_TRUE(slot_hash_waiting(chosen_disc_slot));
    // Half a disc still holds all the fixture's files, which end at 43,008 bytes, so it is the
    // read for the whole hash that comes up short.
    std::filesystem::resize_file(disc, full_disc_size / 2);  // cut before the hash reads it
    g_state.frame_count = 10;
    ASSERT_TRUE(wait_for_disc_checks(120));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::unreadable) << g_state.disc_check.line;
    EXPECT_TRUE(blocks_build(g_state.disc_check));
    // The same rule with nothing but the status set: blocking the build does not depend on the
    // line or on a hash.
    DiscCheck unreadable;
    unreadable.status = DiscStatus::unreadable;
    EXPECT_TRUE(blocks_build(unreadable));
}

// Only what the launcher writes is read back, so what it reads it writes
// again as it was (a hash field ending in a CR once came back without it).
TEST(DiscHashCache, DamagedFieldsArePassedOverAndWhatIsKeptReadsBackAsWritten) {
    const std::string whole(40, 'a'), other(40, 'b');
    // Line splitting drops one CR, so the first hash keeps the other and is 41 characters long.
    // The one good image has a size with a leading zero, read as 389929975, and of its two file
    // lines the one with "ABC" is dropped.
    const std::string text = "image\tC:\\Jeux [1]\\z.iso\t5\t-3\t" + whole + "\r\r\n" +   // a CR left in the hash
                             "image\tC:\\Jeux [2]\\z.iso\t5\t-3\tnot a hash\n" +
                             "image\t\t5\t-3\t-\n" +                                 // no path
                             "image\tC:\\Jeux [3]\\z.iso\t0389929975\t-3\t" + whole + "\n" +
                             "file\tstage/a.arc\t" + other + "\n" +
                             "file\tstage/b.arc\tABC\n";                             // not what is written
    std::vector<CachedImage> kept = parse_disc_cache(text);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, "C:\\Jeux [3]\\z.iso");
    EXPECT_EQ(kept[0].size, 389929975u);
    EXPECT_EQ(kept[0].hashes.files.size(), 1u);
    std::string written = disc_cache_text(kept);
    // The written text is compared with its own second writing and not with the input, since the
    // leading zero is not written back.
    EXPECT_EQ(disc_cache_text(parse_disc_cache(written)), written);
}
