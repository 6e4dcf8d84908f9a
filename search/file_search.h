// The finder's search: the image files (or SD card folders, pictures,
// prod.keys) under the places a player keeps them, found off the UI thread.
// Links and junctions are never followed, unreadable folders are passed
// over, Windows and Program Files are never searched, and the search stops
// at a number of entries or a time, saying so.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/platform.h"

// save_location: a folder to write into (browsed only); saves_zip: an
// export of the saves to import.
enum class FinderKind { disc, sd_folder, picture, prod_keys, save_location, saves_zip };

// A folder and how many folder levels below it are looked into (0: only
// its own entries).
struct SearchRoot {
    std::wstring folder;
    int depth = 0;
};

// A drive as the system reports it: "E:\", and its type (2 removable, 3 fixed).
struct DriveRoot {
    std::wstring root;
    unsigned type = 0;
    bool unix_root = false;  // under Wine: the drive that is the Linux root (Z:)
};

// Where the search looks, in this order: the port's baserom\, the user's
// Downloads, Desktop and Documents and the profile folder (3 deep), every
// fixed or removable drive's root (2 deep) except the Linux root under Wine,
// where only the home's Downloads, Desktop and Documents and run\media\ (3
// deep) are searched.
std::vector<SearchRoot> search_roots(const std::wstring& baserom, const UserPlaces& places,
                                     const std::vector<DriveRoot>& drives);

// Whether a file name is one the kind lists (letter case ignored).
bool name_wanted(FinderKind kind, const std::wstring& name);

struct FoundItem {
    std::wstring path;  // whole, whatever its length
    uint64_t size = 0;
    int64_t modified = 0;
    bool good = false;    // the right disc; an SD card's top folder; any picture; a prod.keys
    bool is_folder = false;  // an SD card's top folder (no size)
    std::string check;    // what the finder says of it, without the mark
    std::string advice;   // what to do with an image the build cannot use
    bool build_failed = false;  // the last build from it failed (set by the finder): listed after the others
};

// The quick disc check of a found image: good unless it cannot be built
// from, with its short mark ("Zarvel Brimlet (USA), K4WM2T, disc 1,
// revision 0", "RVZ image of ...", "cut short: ...").
FoundItem checked_disc(const std::wstring& path, uint64_t size, int64_t modified);

struct SearchLimits {
    size_t entries = 100000;
    double seconds = 15;
};

// Shared between the search's thread and whoever started it; the thread
// holds it too, so the starter can let go of it at once.
struct FileSearch {
    std::mutex lock;
    std::vector<FoundItem> found;  // under lock, in the order found; the finder takes them out as it lists them
    std::string stopped_why;       // under lock: empty, or why the search stopped early
    std::atomic<size_t> entries{0};  // entries looked at, each counted once
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
};

// Starts a search on a thread nobody joins. It looks at Cancel and at its
// limits before every entry, so it ends within one looked-at file of being
// asked to, or of its limits; nothing waits for it on the UI thread.
std::shared_ptr<FileSearch> start_file_search(FinderKind kind, std::vector<SearchRoot> roots,
                                              std::vector<std::wstring> never_searched,
                                              SearchLimits limits = SearchLimits());
// Asks the search to end; returns at once.
void cancel_file_search(FileSearch* search);
// A browsed folder, listed and its entries looked at off the UI thread: the
// folders and the files the kind lists, folders first, then by name; then
// each one's mark as found ones have (a disc image's quick check, an SD
// card's top folder), in that order.
struct FolderListing {
    std::mutex lock;
    bool listed = false;              // under lock: `items` is whole
    std::vector<ListedEntry> items;   // under lock
    std::vector<std::pair<size_t, FoundItem>> marks;  // under lock: looked-at entries by their place in items
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
};
std::shared_ptr<FolderListing> start_folder_listing(FinderKind kind, const std::wstring& folder);
// Whether an entry of the kind gets a look at all (the others are marked at once).
bool listing_looks_at(FinderKind kind, const ListedEntry& item);

// At exit: waits until every search and listing has ended, at most
// `seconds`; false when one still runs.
bool wait_for_file_searches(double seconds);
// A search that has ended (done) with nothing found: what the finder holds
// while no search runs.
std::shared_ptr<FileSearch> no_file_search();

// The list's order: the usable ones first, then one whose last build failed
// (a player pressing A alone would try it again), then the rest; in each
// the newest first, then by path. For a FoundItem or any record with its
// good, build_failed, modified and path.
template <typename Find>
bool listed_before(const Find& a, const Find& b) {
    bool a_first = a.good && !a.build_failed, b_first = b.good && !b.build_failed;
    if (a_first != b_first)
        return a_first;
    if (a.good != b.good)
        return a.good;
    if (a.modified != b.modified)
        return a.modified > b.modified;
    return a.path < b.path;
}
void sort_found(std::vector<FoundItem>* items);
// Adds a batch of finds to a list kept in that order: the batch is sorted
// and merged in, so a long search costs what its new finds cost in each
// frame.
template <typename List>
void merge_listed(List* list, std::vector<typename List::value_type>&& batch) {
    using Entry = typename List::value_type;
    auto before = [](const Entry& a, const Entry& b) { return listed_before(a, b); };
    std::stable_sort(batch.begin(), batch.end(), before);
    size_t sorted = list->size();
    list->insert(list->end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    std::inplace_merge(list->begin(), list->begin() + (std::ptrdiff_t)sorted, list->end(), before);
}

// The searched walk itself, on the caller's thread (the worker's body; tests).
void search_files(FileSearch* search, FinderKind kind, const std::vector<SearchRoot>& roots,
                  const std::vector<std::wstring>& never_searched, SearchLimits limits);
