#include "search/file_search.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <unordered_map>
#include <thread>
#include <unordered_set>

#include "base/detached_thread.h"
#include "base/text.h"
#include "disc/disc_check.h"
#include "disc/disc_container.h"
#include "process/sd_cards.h"

namespace {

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
    DiscCheck check = quick_disc_check(path, &facts);
    item.good = !blocks_build(check);
    item.check = disc_label(facts, check);
    item.advice = disc_advice(facts, check);
    return item;
}

void search_files(FileSearch* search, FinderKind kind, const std::vector<SearchRoot>& roots,
                  const std::vector<std::wstring>& never_searched, SearchLimits limits) {
    auto started = std::chrono::steady_clock::now();
    std::unordered_set<std::wstring> never;
    for (const std::wstring& folder : never_searched)
        if (!folder.empty())
            never.insert(folded(folder));
    // A folder is looked into again only when it is reached with more depth to go.
    std::unordered_map<std::wstring, int> looked_into;
    std::unordered_set<std::wstring> listed;
    // The same file or root folder reached by two paths (a known folder that
    // is a link on the Unix side under Wine, a root inside another) counts once.
    std::unordered_set<std::string> identities;
    auto first_time = [&](const std::wstring& path) {
        std::string identity;
        return !file_identity(path, &identity) || identities.insert(identity).second;
    };
    std::vector<ListedEntry> items;
    auto stop = [&](const std::string& why) {
        std::lock_guard<std::mutex> hold(search->lock);
        search->stopped_why = why;
    };
    for (const SearchRoot& root : roots) {
        if (!first_time(root.folder))
            continue;
        std::vector<SearchRoot> pending = {root};
        while (!pending.empty()) {
            if (search->cancel)
                return;
            SearchRoot here = pending.back();
            pending.pop_back();
            std::wstring key = folded(here.folder);
            auto seen = looked_into.find(key);
            if (never.count(key) || (seen != looked_into.end() && seen->second >= here.depth))
                continue;
            looked_into[key] = here.depth;
            if (!list_folder_items(here.folder, &items))
                continue;  // unreadable: passed over
            bool card_top = false;
            for (const ListedEntry& item : items) {
                // Before every entry, so a folder of thousands of images
                // (each looked into) ends as soon as it is asked to.
                if (search->cancel)
                    return;
                if (search->entries >= limits.entries)
                    return stop("Stopped after " + std::to_string(limits.entries) + " entries.");
                std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
                if (spent.count() >= limits.seconds)
                    return stop("Stopped after " + std::to_string((int)limits.seconds) + " s.");
                search->entries += 1;
                if (item.is_link)
                    continue;  // links and junctions can loop or lead anywhere
                std::wstring path = joined(here.folder, item.name);
                if (item.is_folder) {
                    std::wstring name = folded(item.name);
                    card_top |= name == L"atmosphere" || name == L"switch";
                    if (here.depth > 0)
                        pending.push_back({path, here.depth - 1});
                    continue;
                }
                if (!name_wanted(kind, item.name) || !listed.insert(folded(path)).second || !first_time(path))
                    continue;
                FoundItem found;
                if (kind == FinderKind::disc) {
                    found = checked_disc(path, item.size, item.modified);
                } else {
                    found.path = path;
                    found.size = item.size;
                    found.modified = item.modified;
                    found.good = kind != FinderKind::prod_keys || folded(item.name) == L"prod.keys";
                    if (kind == FinderKind::saves_zip && folded(item.name).rfind(L"zarvel brimlet saves", 0) == 0)
                        found.check = "saves export";
                }
                std::lock_guard<std::mutex> hold(search->lock);
                search->found.push_back(found);
            }
            if (kind == FinderKind::sd_folder && card_top && listed.insert(key).second) {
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
    searches_running += 1;
    start_detached_thread([search, kind, roots, never_searched, limits] {
        search_files(search.get(), kind, roots, never_searched, limits);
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
    start_detached_thread([listing, kind, folder] {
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
            listing->marks.push_back({i, std::move(marked)});
        }
        listing->done = true;
        searches_running -= 1;
    });
    return listing;
}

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

bool listed_before(const FoundItem& a, const FoundItem& b) {
    // Usable first; one whose last build failed next (a player pressing A
    // alone would try it again); then the rest.
    bool a_first = a.good && !a.build_failed, b_first = b.good && !b.build_failed;
    if (a_first != b_first)
        return a_first;
    if (a.good != b.good)
        return a.good;
    if (a.modified != b.modified)
        return a.modified > b.modified;
    return a.path < b.path;
}

void sort_found(std::vector<FoundItem>* items) { std::stable_sort(items->begin(), items->end(), listed_before); }
