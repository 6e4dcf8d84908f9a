// The finder's search on a generated tree: non-ASCII names, a link loop,
// depth and count limits, the same file reached twice, the order, folders
// that cannot be listed, and where the search looks.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include <filesystem>
#include <fstream>

#include "disc/disc_container.h"
#include "search/file_search.h"
#include "tests/helpers/disc_fixture.h"
#include "tests/helpers/test_folder.h"

namespace {

namespace fs = std::filesystem;

// u8string gives UTF-8 on every platform, while string() on Windows would go through the ANSI code
// page and could lose letters.
std::wstring wide(const fs::path& path) { return utf8_to_utf16(path.u8string()); }


// Sorts a copy, so search.found keeps the order in which the search came upon the files.
std::vector<FoundItem> found(FileSearch& search) {
    std::vector<FoundItem> items = search.found;
    sort_found(&items);
    return items;
}

// Keeps what follows the last separator. With no separator find_last_of returns npos, and npos + 1
// wraps to 0, so the whole text stays.
std::vector<std::string> names(const std::vector<FoundItem>& items) {
    std::vector<std::string> out;
    for (const FoundItem& item : items) {
        std::string path = utf16_to_utf8(item.path);
        out.push_back(path.substr(path.find_last_of("\\/") + 1));  // the search joins with backslashes
    }
    return out;
}

// Each test gets a fresh folder of its own. remove_all deletes a symbolic link itself and not what
// it points to, so the links made below do no harm when the tree is removed.
struct Search : testing::Test {
    fs::path root;
    void SetUp() override { root = fresh_test_folder("zb search"); }
    void TearDown() override { fs::remove_all(root); }
};

}  // namespace

TEST_F(Search, FindsImagesByNameAndChecksTheirHeaders) {
    fs::path downloads = root / "Downloads";
    // u8path: on Windows a narrow path is in the ANSI code page.
    write_disc(downloads / fs::u8path("meine Sp\xC3\xA4le") / fs::u8path("Zarvel Brimlet \xC3\xA4.iso"), "K4WM2T");
    // The extension counts in capitals too, so this file is listed; only its header marks it as
    // another game.
    write_disc(downloads / "other game.GCM", "GALE01");
    write_disc(downloads / "not a disc.iso", "");
    // The header is that of the right game, but .txt keeps the file out: names are sorted out
    // before headers are looked at.
    write_disc(downloads / "notes.txt", "K4WM2T");
    write_disc(downloads / "a" / "b" / "c" / "three deep.iso", "K4WM2T");
    // Folder d is four levels below Downloads, one more than the depth of 3 given to the search,
    // so this image must be missing while the one in c is found.
    write_disc(downloads / "a" / "b" / "c" / "d" / "four deep.iso", "K4WM2T");
    // What players mistake for an image is listed too, marked as what it is.
    write_image(downloads / "packed.rvz", "RVZ\x01" + std::string(200, '\0'));
    write_image(downloads / "Zarvel.zip", "PK\x03\x04" + std::string(200, '\0'));
    // 0x3000 is 12,288 bytes, the first number in the mark expected below.
    write_image(downloads / "half.iso", gamecube_image().substr(0, 0x3000));
    write_image(downloads / "empty.iso", "");
    FileSearch search;
    search_files(&search, FinderKind::disc, {{wide(downloads), 3}}, {}, SearchLimits());
    std::vector<FoundItem> items = found(search);
    // Two usable images and six marked ones make eight; notes.txt and "four deep.iso" are the two
    // left out. The check must stop the test here, because the loop below reads items[0] and
    // items[1].
    ASSERT_EQ(items.size(), 8u) << testing::PrintToString(names(items));
    // Which of the two comes first depends on their file times, so only what they have in common
    // is checked.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(items[i].good) << i;
        EXPECT_EQ(items[i].check, "Zarvel Brimlet (USA), K4WM2T, disc 1, revision 0");
    }
    EXPECT_EQ(items[0].size, gamecube_image().size());
    // The marks are looked up by name, since the order among the unusable files depends on their
    // times as well.
    std::map<std::string, std::string> marks;
    for (size_t i = 2; i < items.size(); ++i) {
        EXPECT_FALSE(items[i].good) << "the usable ones first";
        marks[names({items[i]})[0]] = items[i].check;
    }
    EXPECT_EQ(marks["other game.GCM"], "another game (GALE01)");
    EXPECT_EQ(marks["not a disc.iso"], "not a disc image");
    EXPECT_EQ(marks["packed.rvz"], "RVZ image");
    EXPECT_EQ(marks["Zarvel.zip"], "ZIP archive");
    EXPECT_EQ(marks["half.iso"], "cut short: 12,288 bytes of 43,008 bytes");
    EXPECT_EQ(marks["empty.iso"], "empty file");
    // The whole path is compared once: the root as it was given, then backslashes, with the
    // non-ASCII letters intact. The file may stand at either of the first places, so every item is
    // tried.
    bool whole_path = false;
    for (const FoundItem& item : items)
        whole_path |= item.path == wide(downloads) + L"\\meine Sp\u00e4le\\Zarvel Brimlet \u00e4.iso";
    EXPECT_TRUE(whole_path);
    // An empty reason means that the search came to its own end and no limit cut it off.
    EXPECT_TRUE(search.stopped_why.empty());
}

TEST_F(Search, LinksAreNotFollowedAndTheSameFileIsListedOnce) {
    fs::path profile = root / "profile";
    write_disc(profile / "Downloads" / "game.iso", "K4WM2T");
    std::error_code made;
    fs::create_directory_symlink(profile, profile / "Downloads" / "loop", made);  // a loop back up
    // Making a symbolic link can need a right that the user lacks, as on Windows. Without links
    // there is nothing to check, so the test is skipped and does not fail.
    if (made)
        GTEST_SKIP() << "no symbolic links here: " << made.message();
    fs::create_directories(root / "elsewhere");
    write_disc(root / "elsewhere" / "behind a link.iso", "K4WM2T");
    fs::create_directory_symlink(root / "elsewhere", profile / "link out");
    // Desktop is a link to Downloads, as Wine makes the known folders.
    fs::create_directory_symlink(profile / "Downloads", profile / "Desktop");
    FileSearch search;
    // Downloads, Desktop and the profile that holds them: three roads to one file.
    search_files(&search, FinderKind::disc,
                 {{wide(profile / "Downloads"), 3}, {wide(profile / "Desktop"), 3}, {wide(profile), 3}}, {},
                 SearchLimits());
    // A second "game.iso" would mean that one file was listed under two paths, and "behind a
    // link.iso" that a link inside the profile was followed.
    EXPECT_EQ(names(found(search)), std::vector<std::string>{"game.iso"});
}

TEST_F(Search, LimitsFoldersNeverSearchedAndFoldersThatCannotBeListed) {
    for (int i = 0; i < 30; ++i)
        write_disc(root / "many" / ("image " + std::to_string(i) + ".iso"), "K4WM2T");
    write_disc(root / "Windows" / "system image.iso", "K4WM2T");
    write_disc(root / "fine" / "kept.iso", "K4WM2T");
    // The first limit counts entries and the second seconds, as the expected reasons show; empty
    // braces take the defaults. In both limit cases the second root must add nothing: a limit ends
    // the whole search, not just the folder it was reached in.
    const struct {
        const char* name;
        std::vector<SearchRoot> roots;
        SearchLimits limits;
        std::vector<std::string> found;  // empty: only the count is checked
        size_t count;
        std::string why;
    } cases[] = {
        {"the Windows folder is never searched", {{wide(root / "Windows"), 1}, {wide(root / "fine"), 1}}, {},
         {"kept.iso"}, 1, ""},
        {"a folder that cannot be listed is passed over",
         {{wide(root / "no such folder"), 2}, {wide(root / "fine"), 1}}, {}, {"kept.iso"}, 1, ""},
        // The limits hold before every entry, not only between folders: a
        // folder of thousands of images ends at the limit itself.
        {"the entry limit, exactly", {{wide(root / "many"), 1}, {wide(root / "fine"), 1}}, {10, 15}, {}, 10,
         "Stopped after 10 entries."},
        {"the time limit, within one entry", {{wide(root / "many"), 1}, {wide(root / "fine"), 1}}, {100000, 0}, {}, 0,
         "Stopped after 0 s."},
    };
    for (const auto& c : cases) {
        FileSearch search;
        // The folder to leave out is written "windows" while the one on disk is "Windows", so the
        // comparison has to ignore case. It also has to hold for a root itself, not only for
        // folders met on the way.
        search_files(&search, FinderKind::disc, c.roots, {wide(root / "windows")}, c.limits);
        std::vector<FoundItem> items = found(search);
        EXPECT_EQ(items.size(), c.count) << c.name;
        // Which ten of the thirty images come first depends on the order in which the system lists
        // the folder, so those cases give no names.
        if (!c.found.empty())
            EXPECT_EQ(names(items), c.found) << c.name;
        EXPECT_EQ(search.stopped_why, c.why) << c.name;
    }
}

// The only card is the folder that holds "atmosphere" and "Switch". The root holds ".switch",
// which must not make it a card. For pictures the .gif is left out, and the capitals of .PNG make
// no difference.
TEST_F(Search, SdCardFoldersPicturesAndKeys) {
    fs::create_directories(root / "card" / "atmosphere");
    fs::create_directories(root / "card" / "Switch");
    fs::create_directories(root / "not a card" / "photos");
    write_disc(root / "not a card" / "photos" / "icon.PNG", "");
    write_disc(root / "not a card" / "photos" / "icon.jpeg", "");
    write_disc(root / "not a card" / "photos" / "icon.gif", "");
    write_disc(root / ".switch" / "prod.keys", "");
    write_disc(root / ".switch" / "title.keys", "");
    const struct {
        FinderKind kind;
        std::vector<std::string> found;
    } cases[] = {
        {FinderKind::sd_folder, {"card"}},
        {FinderKind::picture, {"icon.PNG", "icon.jpeg"}},
        {FinderKind::prod_keys, {"prod.keys", "title.keys"}},
    };
    for (const auto& c : cases) {
        FileSearch search;
        search_files(&search, c.kind, {{wide(root), 3}}, {}, SearchLimits());
        std::vector<FoundItem> items = found(search);
        std::vector<std::string> got = names(items);
        // The order of the pictures depends on their file times, so they are sorted by name first.
        // The keys files are not: prod.keys has to come before title.keys by the list's own rule,
        // though it was written earlier.
        if (c.kind == FinderKind::picture)
            std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.found) << (int)c.kind;
        if (c.kind != FinderKind::picture)
            EXPECT_TRUE(!items.empty() && items[0].good) << (int)c.kind;
    }
}

TEST_F(Search, OnAThreadWithAGrowingCountAndAStop) {
    for (int i = 0; i < 200; ++i)
        write_disc(root / ("folder " + std::to_string(i)) / "image.iso", "K4WM2T");
    std::shared_ptr<FileSearch> search = start_file_search(FinderKind::disc, {{wide(root), 2}}, {});
    // Waits at least 10 s (2000 times 5 ms) before it gives up. The results are read only once
    // done is set, because until then the search's thread may still be adding to them.
    for (int i = 0; i < 2000 && !search->done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(search->done);
    // 200 folders and the image in each make 400 entries, so folders count as well as files.
    EXPECT_GE(search->entries.load(), 400u);
    EXPECT_EQ(search->found.size(), 200u);
    std::shared_ptr<FileSearch> again = start_file_search(FinderKind::disc, {{wide(root), 2}}, {});  // starts clean
    // The cancel may come before the thread has looked at anything, and that must work too.
    cancel_file_search(again.get());
    again.reset();  // let go at once: the thread holds it to its end
    // TearDown deletes the tree, so no search may still be walking it when the test ends.
    EXPECT_TRUE(wait_for_file_searches(10));
}

// The order matters, since a limit that stops the search leaves the later roots out. An empty
// place such as documents gives no root. Of the drives, those with 3 and 2 are searched and those
// with 4 and 5 are not. Z: is marked as the Linux root and never appears whole: it gives three
// folders of the home, with its slashes turned into backslashes, and run\media.
TEST(SearchRoots, ThePlacesInOrderAndOnlyTheHomeOfTheLinuxRoot) {
    UserPlaces places;
    places.profile = L"C:\\users\\J\xF6rg";
    places.downloads = L"D:\\Downloads";
    places.desktop = L"C:\\users\\J\xF6rg\\Desktop";
    places.documents = L"";  // unknown
    places.unix_home = L"/home/j\xF6rg";
    std::vector<DriveRoot> drives = {{L"C:\\", 3, false}, {L"E:\\", 2, false}, {L"N:\\", 4, false},
                                     {L"R:\\", 5, false}, {L"Z:\\", 3, true}};
    std::vector<SearchRoot> roots = search_roots(L"C:\\port\\baserom", places, drives);
    // The second value is the depth: 0 takes only the files of the folder itself, the user's
    // folders go three levels down, and a whole drive only two.
    std::vector<std::pair<std::wstring, int>> expected = {
        {L"C:\\port\\baserom", 0},
        {L"D:\\Downloads", 3},
        {L"C:\\users\\J\xF6rg\\Desktop", 3},
        {L"C:\\users\\J\xF6rg", 3},
        {L"C:\\", 2},
        {L"E:\\", 2},
        {L"Z:\\home\\j\xF6rg\\Downloads", 3},
        {L"Z:\\home\\j\xF6rg\\Desktop", 3},
        {L"Z:\\home\\j\xF6rg\\Documents", 3},
        {L"Z:\\run\\media", 3},
    };
    // The sizes must match before the loop, which reads expected at the index of each root.
    ASSERT_EQ(roots.size(), expected.size());
    for (size_t i = 0; i < roots.size(); ++i) {
        EXPECT_EQ(roots[i].folder, expected[i].first) << i;
        EXPECT_EQ(roots[i].depth, expected[i].second) << i;
    }
}

// Only the last extension counts, in either case: game.part0.iso is wanted, game.iso.txt is not,
// and a bare "iso" has no extension. Formats such as .rvz and .7z are wanted although the header
// check marks them unusable, so that the player sees what the file is. For an SD card even the
// name "switch" is not enough, as a card is known by what the folder holds.
TEST(SearchNames, WhatEachKindLists) {
    const struct {
        FinderKind kind;
        const wchar_t* name;
        bool wanted;
    } cases[] = {
        {FinderKind::disc, L"game.iso", true},       {FinderKind::disc, L"GAME.ISO", true},
        {FinderKind::disc, L"game.gcm", true},       {FinderKind::disc, L"game.rvz", true},
        {FinderKind::disc, L"game.nkit.GCZ", true},  {FinderKind::disc, L"game.7z", true},
        {FinderKind::disc, L"game.part0.iso", true}, {FinderKind::disc, L"game.wbfs", true},
        {FinderKind::disc, L"Game [USA].TGC", true}, {FinderKind::disc, L"game.txt", false},
        {FinderKind::disc, L"iso", false},           {FinderKind::disc, L"game.iso.txt", false},
        {FinderKind::picture, L"a.JPG", true},       {FinderKind::picture, L"a.bmp", true},
        {FinderKind::picture, L"a.ico", false},      {FinderKind::prod_keys, L"prod.keys", true},
        {FinderKind::prod_keys, L"keys.txt", false}, {FinderKind::sd_folder, L"switch", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_wanted(c.kind, c.name), c.wanted) << utf16_to_utf8(c.name);
    // Every kind of image the disc check names is listed, from the one list.
    for (const char* extension : disc_image_extensions)
        EXPECT_TRUE(name_wanted(FinderKind::disc, L"Zarvel Br\u00eemlet" + utf8_to_utf16(extension))) << extension;
}

// The finder merges each frame's finds into its sorted list: whatever the
// batches, the list ends as one sort of everything would leave it.
TEST(MergeListed, UsableFirstThenTheNewestThenByPath) {
    auto item = [](const wchar_t* path, bool good, int64_t modified) {
        FoundItem found;
        found.path = path;
        found.good = good;
        found.modified = modified;
        return found;
    };
    std::vector<FoundItem> list;
    merge_listed(&list, {item(L"C:\\b.iso", true, 5), item(L"C:\\new but unusable.iso", false, 99)});
    // This batch comes with the older file first, so merge_listed cannot count on a sorted batch.
    merge_listed(&list, {item(L"C:\\a.iso", true, 5), item(L"C:\\newest.iso", true, 50)});
    std::vector<std::wstring> order;
    for (const FoundItem& found : list)
        order.push_back(found.path);
    // newest.iso leads with 50. The two files with 5 are tied and go by path, a before b. The
    // unusable one comes last in spite of its 99, because usable is compared before the time.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"C:\\newest.iso", L"C:\\a.iso", L"C:\\b.iso",
                                                 L"C:\\new but unusable.iso"}));
}

TEST(MergeListed, BatchesEndInTheOrderOfOneSort) {
    // The fixed seed gives the same 500 items on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<FoundItem> all;
    for (int i = 0; i < 500; ++i) {
        FoundItem item;
        // The index i makes every path different, so no two items are equal and only one order is
        // right.
        item.path = L"C:\\d\\" + std::to_wstring(random() % 1000) + L" \x00E9t\x00E9 " + std::to_wstring(i) + L".iso";
        item.good = random() % 3 != 0;
        item.modified = (int64_t)(random() % 20);  // many alike: the path decides
        all.push_back(item);
    }
    // Size 1 merges one item at a time and size 500 everything at once. The sizes between leave a
    // short last batch, 3 items for 7 and 52 for 64, which is why the end of the range is held to
    // all.size().
    for (size_t batch_size : {1u, 7u, 64u, 500u}) {
        std::vector<FoundItem> list;
        for (size_t at = 0; at < all.size(); at += batch_size) {
            std::vector<FoundItem> batch(all.begin() + (std::ptrdiff_t)at,
                                         all.begin() + (std::ptrdiff_t)std::min(all.size(), at + batch_size));
            merge_listed(&list, std::move(batch));
        }
        // The rule as the finder states it, written out here: the usable
        // ones first, then the newest, then by path.
        std::vector<FoundItem> expected = all;
        std::stable_sort(expected.begin(), expected.end(), [](const FoundItem& a, const FoundItem& b) {
            if (a.good != b.good)
                return a.good;
            if (a.modified != b.modified)
                return a.modified > b.modified;
            return a.path < b.path;
        });
        ASSERT_EQ(list.size(), expected.size()) << batch_size;
        for (size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(list[i].path, expected[i].path) << "batch of " << batch_size << ", entry " << i;
    }
}

// Cancel holds within one image: a folder of thousands is not walked to its
// end first, and nothing has to wait for the search.
TEST_F(Search, ACancelEndsTheSearchWithinOneImage) {
    // 3000 images are enough work for the cancel to fall in the middle of the folder.
    for (int i = 0; i < 3000; ++i)
        write_disc(root / "one folder [3000]" / ("image " + std::to_string(i) + ".iso"), "K4WM2T");
    std::shared_ptr<FileSearch> search = start_file_search(FinderKind::disc, {{wide(root / "one folder [3000]"), 0}}, {});
    // Waits for the first counted entry, at least 2 s if none comes, so that the cancel meets a
    // search that is already inside the folder.
    for (int i = 0; i < 20000 && search->entries.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    cancel_file_search(search.get());
    ASSERT_TRUE(wait_for_file_searches(30));
    // A cancelled search sets done as well, so code that waits for done does not wait forever.
    EXPECT_TRUE(search->done);
    EXPECT_LT(search->entries.load(), 3000u) << "the search went on to the folder's end";
}

// An image that cannot be read is marked so, never as usable: the list puts
// it after the usable ones and the build never takes it.
TEST_F(Search, AnUnreadableImageIsMarkedAndNeverUsable) {
    // The size and the time come from the caller and are not read from the disk. The file does not
    // exist, and a believable size alone must not make it usable.
    FoundItem gone = checked_disc(wide(root / "gone [1] \xC3\xA9.iso"), 1459978240, 7);
    EXPECT_FALSE(gone.good);
    EXPECT_EQ(gone.check, "could not be read");
    write_disc(root / "good.iso", "K4WM2T");
    FoundItem good = checked_disc(wide(root / "good.iso"), 64, 1);
    EXPECT_TRUE(good.good);
    // The missing image has the later time, 7 against 1, so the time alone would put it first;
    // being usable is compared before that.
    EXPECT_TRUE(listed_before(good, gone)) << "usable first, though older";
}
