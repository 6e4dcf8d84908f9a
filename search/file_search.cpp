/*
 * Searches folder trees for disc images, pictures, keys, save exports or SD cards in the
 * background, and lists single folders the same way. search_roots picks the starting places, and
 * start_file_search hands them to search_files, which adds finds to a shared FileSearch while its
 * starter may already be taking them out. start_folder_listing publishes a folder's entries first
 * and their marks afterwards. Each record's lock guards its lists and text, while cancel and done
 * are atomics. wait_for_file_searches polls one count that covers both kinds of work.
 */
#include "search/file_search.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <unordered_map>
#include <thread>
#include <unordered_set>

#include "base/background_work.h"
#include "base/text.h"
#include "disc/disc_check.h"
#include "disc/disc_container.h"
#include "process/sd_cards.h"

namespace {

// Gives a path one spelling, so that it can be compared as text: "D:/Games/" and "d:\games" both
// become "d:\games". The length test keeps the backslash of a root such as "d:\".
std::wstring folded(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out)
        c = c == L'/' ? L'\\' : (wchar_t)std::towlower(c);
    while (out.size() > 3 && out.back() == L'\\')
        out.pop_back();
    return out;
}

bool ends_with(const std::wstring& name, const wchar_t* tail) {
    std::wstring end = tail;
    return name.size() >= end.size() && folded(name.substr(name.size() - end.size())) == end;
}

}  // namespace

namespace {

void add_root(std::vector<SearchRoot>* roots, const std::wstring& folder, int depth) {
    if (!folder.empty())
        roots->push_back({folder, depth});
}

}  // namespace

// Roots may overlap; search_files sorts that out. The order matters because one entry limit and
// one time limit cover the whole list, so a late root may not be reached.
std::vector<SearchRoot> search_roots(const std::wstring& baserom, const UserPlaces& places,
                                     const std::vector<DriveRoot>& drives) {
    std::vector<SearchRoot> roots;
    add_root(&roots, baserom, 0);
    for (const std::wstring* place : {&places.downloads, &places.desktop, &places.documents, &places.profile})
        add_root(&roots, *place, 3);
    for (const DriveRoot& drive : drives) {
        if (drive.type != 2 && drive.type != 3)
            continue;  // network, optical, RAM drives: not searched
        if (!drive.unix_root) {
            add_root(&roots, drive.root, 2);
            continue;
        }
        // The whole Linux file system behind one letter: only the player's own places.
        std::wstring home = places.unix_home;
        // On a drive root of "Z:\", the home "/home/ann" becomes "home\ann", which leads to
        // "Z:\home\ann\Downloads".
        for (wchar_t& c : home)
            if (c == L'/')
                c = L'\\';
        while (!home.empty() && home[0] == L'\\')
            home.erase(0, 1);
        if (!home.empty())
            for (const wchar_t* place : {L"Downloads", L"Desktop", L"Documents"})
                add_root(&roots, joined(joined(drive.root, home), place), 3);
        add_root(&roots, joined(drive.root, L"run\\media"), 3);
    }
    return roots;
}

bool name_wanted(FinderKind kind, const std::wstring& name) {
    switch (kind) {
    case FinderKind::disc:
        // The images, and what players mistake for them (marked as such when listed).
        return disc_like_name(utf16_to_utf8(name));
    case FinderKind::picture:
        return ends_with(name, L".png") || ends_with(name, L".jpg") || ends_with(name, L".jpeg") ||
               ends_with(name, L".bmp");
    case FinderKind::prod_keys:
        return ends_with(name, L".keys");
    case FinderKind::saves_zip:
        return ends_with(name, L".zip");
    // These kinds want folders, so no file name fits; search_files knows a card by its subfolders
    // instead.
    case FinderKind::sd_folder:
    case FinderKind::save_location:
        return false;
    }
    return false;
}

FoundItem checked_disc(const std::wstring& path, uint64_t size, int64_t modified) {
    FoundItem item;
    item.path = path;
    item.size = size;
    item.modified = modified;
    DiscFacts facts;
    // The check comes first because it fills the facts that both texts below are made from.
    DiscCheck check = quick_disc_check(path, &facts);
    item.good = !blocks_build(check);
    item.check = disc_label(facts, check);
    item.advice = disc_advice(facts, check);
    return item;
}

namespace {

// FNV-1a over the text's bytes.
template <typename Text>
uint64_t text_hash(const Text& text) {
    uint64_t hash = 1469598103934665603ull;
    for (auto unit : text)
        for (size_t byte = 0; byte < sizeof(unit); ++byte) {
            hash ^= (uint64_t)(((uint32_t)unit >> (8 * byte)) & 0xFF);
            hash *= 1099511628211ull;
        }
    return hash;
}

}  // namespace

void search_files(FileSearch* search, FinderKind kind, const std::vector<SearchRoot>& roots,
                  const std::vector<std::wstring>& never_searched, SearchLimits limits) {
    auto started = std::chrono::steady_clock::now();
    std::unordered_set<std::wstring> never;
    for (const std::wstring& folder : never_searched)
        if (!folder.empty())
            never.insert(folded(folder));
    // A folder is looked into again only when it is reached with more depth to go.
    std::unordered_map<std::wstring, int> looked_into;
    // What was listed, and the same file or root folder reached by two paths
    // (a known folder that is a link on the Unix side under Wine, a root
    // inside another) counts once. Kept as 64-bit hashes: a search can list
    // 100,000 finds, and a path and an identity kept whole took 300 bytes
    // each (two finds in one hash are about 1 in 10^9 at that count).
    std::unordered_set<uint64_t> listed;
    std::unordered_set<uint64_t> identities;
    // Also true when no identity can be had, so such a file is listed rather than dropped.
    auto first_time = [&](const std::wstring& path) {
        std::string identity;
        return !file_identity(path, &identity) || identities.insert(text_hash(identity)).second;
    };
    // Takes the lock itself, so it must not be called with the lock held: the mutex is not
    // recursive.
    auto stop = [&](const std::string& why) {
        std::lock_guard<std::mutex> hold(search->lock);
        search->stopped_why = why;
    };
    for (const SearchRoot& root : roots) {
        if (!first_time(root.folder))
            continue;
        // A stack instead of recursion: the folder pushed last is read next. From a depth of 2 the
        // root, its subfolders and theirs are read; at 0 a folder is still read but pushes
        // nothing.
        std::vector<SearchRoot> pending = {root};
        while (!pending.empty()) {
            if (search->cancel)
                return;
            SearchRoot here = pending.back();
            pending.pop_back();
            std::wstring key = folded(here.folder);
            auto seen = looked_into.find(key);
            // Skipping a `never` folder also cuts off what would be reached through it. By the
            // depth test, Downloads read as a root with 3 is skipped when the profile folder
            // reaches it with 2, but a folder first read with 0 is read again when reached with 1.
            if (never.count(key) || (seen != looked_into.end() && seen->second >= here.depth))
                continue;
            looked_into[key] = here.depth;
            bool card_top = false, ended = false;
            // Each entry as it is read: a folder of thousands of images is
            // never held whole, and it ends as soon as it is asked to.
            bool listed_folder = for_each_folder_item(here.folder, [&](const ListedEntry& item) {
                // Sets `ended` and returns false in one go. `ended` ends the whole search after
                // the listing, where a folder that could not be read is merely passed over.
                if (search->cancel)
                    return !(ended = true);
                if (search->entries >= limits.entries) {
                    stop("Stopped after " + std::to_string(limits.entries) + " entries.");
                    return !(ended = true);
                }
                std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
                if (spent.count() >= limits.seconds) {
                    stop("Stopped after " + std::to_string((int)limits.seconds) + " s.");
                    return !(ended = true);
                }
                search->entries += 1;
                if (item.is_link)
                    return true;  // links and junctions can loop or lead anywhere
                std::wstring path = joined(here.folder, item.name);
                if (item.is_folder) {
                    std::wstring name = folded(item.name);
                    card_top |= name == L"atmosphere" || name == L"switch";
                    if (here.depth > 0)
                        pending.push_back({path, here.depth - 1});
                    return true;
                }
                // The identity is looked up last, for a wanted name whose path is new. The path
                // test catches a folder read again with more depth, the identity test a second
                // path to the same file.
                if (!name_wanted(kind, item.name) || !listed.insert(text_hash(folded(path))).second || !first_time(path))
                    return true;
                FoundItem found;
                if (kind == FinderKind::disc) {
                    // Runs before the lock is taken, so the starter can take finds out while an
                    // image is being checked.
                    found = checked_disc(path, item.size, item.modified);
                } else {
                    found.path = path;
                    found.size = item.size;
                    found.modified = item.modified;
                    // Another name, such as title.keys, is listed but not good; pictures and zips
                    // are good by their ending alone.
                    found.good = kind != FinderKind::prod_keys || folded(item.name) == L"prod.keys";
                    // A prefix test on the folded name, so the text here must stay lower case.
                    if (kind == FinderKind::saves_zip && folded(item.name).rfind(L"zarvel brimlet saves", 0) == 0)
                        found.check = "saves export";
                }
                std::lock_guard<std::mutex> hold(search->lock);
                search->found.push_back(found);
                return true;
            });
            if (ended)
                return;
            if (!listed_folder)
                continue;  // unreadable: passed over
            // Decided once the folder is read through, since the telling subfolder may come
            // anywhere in it. `listed` keeps a card from being reported again when its folder is
            // read a second time.
            if (kind == FinderKind::sd_folder && card_top && listed.insert(text_hash(key)).second) {
                FoundItem found;
                found.path = here.folder;
                found.good = true;
                found.is_folder = true;
                found.check = "Switch SD card";
                std::lock_guard<std::mutex> hold(search->lock);
                search->found.push_back(found);
            }
        }
    }
}

namespace {
std::atomic<int> searches_running{0};
}  // namespace

std::shared_ptr<FileSearch> start_file_search(FinderKind kind, std::vector<SearchRoot> roots,
                                              std::vector<std::wstring> never_searched, SearchLimits limits) {
    std::shared_ptr<FileSearch> search = std::make_shared<FileSearch>();
    // Counted before the work is handed over, so wait_for_file_searches cannot see zero while this
    // search has yet to begin.
    searches_running += 1;
    run_in_background([search, kind, roots, never_searched, limits] {
        search_files(search.get(), kind, roots, never_searched, limits);
        // Set after the last find is in: whoever sees done and then takes the list misses nothing.
        search->done = true;
        searches_running -= 1;
    });
    return search;
}

void cancel_file_search(FileSearch* search) { search->cancel = true; }

bool listing_looks_at(FinderKind kind, const ListedEntry& item) {
    return (kind == FinderKind::disc && !item.is_folder) || (kind == FinderKind::sd_folder && item.is_folder);
}

std::shared_ptr<FolderListing> start_folder_listing(FinderKind kind, const std::wstring& folder) {
    std::shared_ptr<FolderListing> listing = std::make_shared<FolderListing>();
    searches_running += 1;
    run_in_background([listing, kind, folder] {
        std::vector<ListedEntry> all, items;
        list_folder_items(folder, &all);
        for (ListedEntry& item : all)
            if (!item.is_link && (item.is_folder || name_wanted(kind, item.name)))
                items.push_back(std::move(item));
        std::sort(items.begin(), items.end(), [](const ListedEntry& a, const ListedEntry& b) {
            if (a.is_folder != b.is_folder)
                return a.is_folder;
            return a.name < b.name;
        });
        {
            std::lock_guard<std::mutex> hold(listing->lock);
            // A copy is published, so the worker can go on reading its own `items` without the
            // lock. Marks name entries by index, so the published order must hold while they are
            // matched up.
            listing->items = items;
            listing->listed = true;
        }
        for (size_t i = 0; i < items.size() && !listing->cancel; ++i) {
            if (!listing_looks_at(kind, items[i]))
                continue;
            std::wstring path = joined(folder, items[i].name);
            FoundItem marked;
            if (kind == FinderKind::disc) {
                marked = checked_disc(path, items[i].size, items[i].modified);
            } else if (is_sd_card_folder(path)) {
                marked.good = true;
                marked.check = "Switch SD card";
            }
            std::lock_guard<std::mutex> hold(listing->lock);
            // A folder that is no card gets a mark too, with good false and an empty check, which
            // tells it from one not yet looked at.
            listing->marks.push_back({i, std::move(marked)});
        }
        listing->done = true;
        searches_running -= 1;
    });
    return listing;
}

// Cancels nothing itself: searches that were not cancelled beforehand run on to their own end or
// limits while this waits.
bool wait_for_file_searches(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (searches_running.load() > 0) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::shared_ptr<FileSearch> no_file_search() {
    std::shared_ptr<FileSearch> none = std::make_shared<FileSearch>();
    none->done = true;
    return none;
}

// merge_listed needs a list already in this order, so sort again after changing good or
// build_failed in a listed item.
void sort_found(std::vector<FoundItem>* items) { std::stable_sort(items->begin(), items->end(), listed_before<FoundItem>); }
