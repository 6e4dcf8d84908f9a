#include "ui/finder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <unordered_map>
#include <vector>

#include "base/ntfs_names.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/sizes.h"
#include "base/text.h"
#include "disc/disc_check.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "process/sd_cards.h"
#include "state/disc_choice.h"
#include "state/folder_status.h"
#include "state/launcher_state.h"
#include "ui/focus_road.h"
#include "ui/outside_windows.h"
#include "ui/pad_navigation.h"
#include "ui/shell_actions.h"
#include "ui/widgets.h"

namespace {

const char* const check_mark = "\xE2\x9C\x93";  // U+2713
const char* const cross_mark = "\xE2\x9C\x97";  // U+2717
const char* const failed_mark = "!";
const char* const failed_note = "The last build from this image failed";
const char* const not_a_card =
    "That folder has no 'switch' or 'atmosphere' folder. Pick the SD card's top folder.";

// A find as listed, kept small (a search can list 100,000): the texts of a
// row are made for the rows in view only, and the check's label (most finds
// share one) is kept once in Finder::labels. A whole FoundItem with its two
// lines made up front kept 1.4 KB an image. A deque grows without a second
// copy of the whole list.
struct ShownItem {
    std::string path;  // UTF-8: half the room of the wide path
    uint64_t size = 0;
    int64_t modified = 0;
    uint32_t check = 0, advice = 0;  // indexes into Finder::labels
    bool good = false, is_folder = false, build_failed = false;
};

// A row's two lines, made when it comes into view, with their sizes.
struct RowLines {
    std::string name, details;
    ImVec2 name_size, details_size;
};

struct Finder {
    bool open = false;
    bool by_pad = false;  // opened with a controller: no Windows dialog
    bool popup_opened = false;
    FinderKind kind = FinderKind::disc;
    std::wstring* target = nullptr;
    std::shared_ptr<FileSearch> search = no_file_search();
    std::deque<ShownItem> shown;  // the search's finds, sorted
    std::vector<std::string> labels{""};  // the finds' checks and advice, each once ("" is 0)
    std::unordered_map<std::string, uint32_t> label_ids;
    std::unordered_map<size_t, RowLines> rows;  // by index in `shown`, for the rows drawn lately
    bool browsing = false;
    std::wstring folder;  // browsed folder; empty: the drives and places
    std::vector<ListedEntry> folder_items;
    std::vector<FoundItem> folder_marks;  // each item's mark and check, as found ones have
    // A browsed folder is listed and its entries looked at off the UI
    // thread; each mark arrives when its entry was looked at.
    std::shared_ptr<FolderListing> folder_listing;
    bool folder_listed = false;  // folder_items holds the listing's items
    std::vector<bool> folder_looked;
    bool focus_first_listed = false;      // a list just opened: its first entry takes the focus
    std::wstring focus_name;              // ...or this one (the folder just left, going up)
    std::string focused_whole;            // the focused entry's whole name and details, when cut
    float whole_height = 0;               // the room it took at the panel's bottom, last frame
    std::vector<std::pair<std::string, std::wstring>> places;  // looked up when the places are shown
    std::string warning;
    bool focus_use_folder = false;  // a folder to write into was opened: "Use this folder" takes the focus
    // Focus on the first good entry as soon as there is one, unless the player has moved.
    bool player_moved = false;
    bool first_focused = false;  // the first good entry has had the focus
    bool browse_focused = false; // "Browse folders" had it: the search found nothing usable
    ImGuiID first_entry = 0;     // its ID, once asked for
};

Finder& finder() {
    static Finder instance;
    return instance;
}

bool any_usable_found(const Finder& f) {
    return !f.shown.empty() && f.shown[0].good && !f.shown[0].build_failed;  // sorted: usable first
}

template <typename Item>
const ImVec4& mark_colour(const Item& item) {
    return item.build_failed ? colours::accent : item.good ? colours::ok : colours::error;
}

const char* title_of(FinderKind kind) {
    switch (kind) {
    case FinderKind::sd_folder: return "FIND YOUR SWITCH SD CARD";
    case FinderKind::picture: return "FIND A PICTURE";
    case FinderKind::prod_keys: return "FIND YOUR PROD.KEYS";
    case FinderKind::save_location: return "CHOOSE WHERE THE SAVES GO";
    case FinderKind::saves_zip: return "FIND THE SAVES TO IMPORT";
    default: return "FIND YOUR DISC IMAGE";
    }
}

std::vector<DriveRoot> drives() {
    std::vector<DriveRoot> found;
    uint32_t mask = logical_drives();
    for (int letter = 0; letter < 26; ++letter) {
        if (!(mask & (1u << letter)))
            continue;
        DriveRoot drive;
        drive.root = std::wstring(1, (wchar_t)(L'A' + letter)) + L":\\";
        drive.type = drive_type(drive.root);
        found.push_back(drive);
    }
    return found;
}

void start_search(Finder& f) {
    UserPlaces places = user_places();
    std::vector<DriveRoot> all = drives();
    if (places.under_wine)
        for (DriveRoot& drive : all)
            drive.unix_root = folder_exists(drive.root + L"etc") && folder_exists(drive.root + L"usr");
    std::vector<SearchRoot> roots = search_roots(root_path(L"baserom"), places, all);
    if (f.kind == FinderKind::prod_keys && !places.profile.empty())
        roots.insert(roots.begin(), {joined(places.profile, L".switch"), 0});
    // The memory benchmark lists a folder it made, whatever the machine holds.
    std::wstring bench_folder;
    if (get_env_wide(L"ZB_BENCH_SEARCH_ONLY", &bench_folder))
        roots = {{bench_folder, 3}};
    f.search = start_file_search(f.kind, roots, places.never_searched);
}

}  // namespace

std::string found_item_details(const FoundItem& item);

namespace {

// What the search found since the last frame is taken out of it (under the
// search's lock, which the search thread waits on) and merged into the
// sorted list, so each find is held once. Copying and sorting the whole list
// in every frame of a long search made its cost grow with the square of the
// finds, and its memory with it.
uint32_t label_id(Finder& f, std::string&& label) {
    if (label.empty())
        return 0;
    auto known = f.label_ids.find(label);
    if (known != f.label_ids.end())
        return known->second;
    uint32_t id = (uint32_t)f.labels.size();
    f.label_ids.emplace(label, id);
    f.labels.push_back(std::move(label));
    return id;
}

void refresh_shown(Finder& f) {
    std::vector<FoundItem> fresh;
    {
        std::lock_guard<std::mutex> hold(f.search->lock);
        fresh.swap(f.search->found);  // the search goes on filling an empty one
    }
    if (fresh.empty())
        return;
    std::vector<ShownItem> batch;
    batch.reserve(fresh.size());
    for (FoundItem& item : fresh) {
        ShownItem shown;
        shown.build_failed = f.kind == FinderKind::disc && last_build_failed_from(item.path);
        shown.path = utf16_to_utf8(item.path);
        shown.size = item.size;
        shown.modified = item.modified;
        shown.check = label_id(f, std::move(item.check));
        shown.advice = label_id(f, std::move(item.advice));
        shown.good = item.good;
        shown.is_folder = item.is_folder;
        batch.push_back(std::move(shown));
    }
    merge_listed(&f.shown, std::move(batch));
    f.rows.clear();  // the indexes moved
}

// A row's lines, made the first time it is drawn since the list last changed.
const RowLines& row_lines(Finder& f, size_t index) {
    auto made = f.rows.find(index);
    if (made != f.rows.end())
        return made->second;
    if (f.rows.size() > 512)
        f.rows.clear();  // scrolled far: only what is in view is worth keeping
    const ShownItem& shown = f.shown[index];
    FoundItem item;
    item.path = utf8_to_utf16(shown.path);
    item.size = shown.size;
    item.is_folder = shown.is_folder;
    item.build_failed = shown.build_failed;
    item.check = f.labels[shown.check];
    item.advice = f.labels[shown.advice];
    RowLines lines{visible_text(utf16_to_utf8(file_name_of(item.path))), found_item_details(item), {}, {}};
    lines.name_size = ImGui::CalcTextSize(lines.name.c_str(), lines.name.c_str() + lines.name.size());
    lines.details_size = ImGui::CalcTextSize(lines.details.c_str(), lines.details.c_str() + lines.details.size());
    return f.rows.emplace(index, std::move(lines)).first->second;
}

void choose(Finder& f, const std::wstring& path) {
    if (apply_choice(f.kind, path, f.target)) {
        // The A that chose must not press the page's next step as well.
        hold_over_pad_buttons();
        ask_focus_after_choice(f.kind);
        close_finder();
    }
}

void note_player_moves(Finder& f) {
    static const ImGuiKey moves[] = {ImGuiKey_UpArrow,       ImGuiKey_DownArrow,     ImGuiKey_LeftArrow,
                                     ImGuiKey_RightArrow,    ImGuiKey_Tab,           ImGuiKey_GamepadDpadUp,
                                     ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadDpadRight};
    for (ImGuiKey key : moves)
        if (ImGui::IsKeyPressed(key, false))
            f.player_moved = true;
}

// One entry: a selectable the height of two lines, with the name and its check
// on the first and the folder, size and check text on the second. What does
// not fit ends in "..." and shows whole in a tooltip and, for the focused
// entry, on the line below the list (a pad has no hover).
bool entry(int index, const char* mark, const ImVec4& mark_colour, const std::string& name,
           const std::string& details, float width, ImGuiID* id = nullptr, const ImVec2* name_size = nullptr,
           const ImVec2* details_size = nullptr) {
    // The two text lines after it end where the next entry starts: 2 lines high in all.
    const float line = ImGui::GetTextLineHeightWithSpacing();
    ImVec2 start = ImGui::GetCursorPos();
    ImGui::PushID(index);
    bool chosen = ImGui::Selectable("##entry", false,
                                    ImGuiSelectableFlags_NoAutoClosePopups | ImGuiSelectableFlags_AllowOverlap,
                                    ImVec2(width, 2 * line - ImGui::GetStyle().ItemSpacing.y));
    bool hovered = ImGui::IsItemHovered();
    bool focused = ImGui::IsItemFocused();
    if (id)
        *id = ImGui::GetItemID();
    ImGui::PopID();
    ImGui::SetCursorPos(ImVec2(start.x + 4, start.y));
    float room = width - 8;
    if (*mark) {
        ImGui::PushStyleColor(ImGuiCol_Text, mark_colour);
        ImGui::TextUnformatted(mark);
        ImGui::PopStyleColor();
        ImGui::SameLine();
        room -= ImGui::GetCursorPosX() - start.x - 4;
    }
    bool cut = text_in_width(name, room, ImGui::GetStyle().Colors[ImGuiCol_Text], false, name_size);
    ImGui::SetCursorPos(ImVec2(start.x + 4, start.y + line));
    cut |= text_in_width(details, width - 8, colours::muted, false, details_size);
    if (cut && hovered) {
        // Wrapped within the window: a long name or path never runs off it.
        ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(ImGui::GetMainViewport()->Size.x * 0.8f, FLT_MAX));
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(ImGui::GetMainViewport()->Size.x * 0.75f);
        ImGui::TextUnformatted(name.c_str());
        ImGui::TextUnformatted(details.c_str());
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
    if (cut && focused)
        finder().focused_whole = name + "\n" + details;
    return chosen;
}

// The height the focused entry's whole text takes at the panel's bottom:
// two lines, or more when it wraps.
float whole_text_height(const Finder& f, float wrap_width) {
    const float line = ImGui::GetTextLineHeightWithSpacing();
    if (f.focused_whole.empty())
        return 2 * line;
    size_t newline = f.focused_whole.find('\n');
    std::string name = f.focused_whole.substr(0, newline), details = f.focused_whole.substr(newline + 1);
    float height = ImGui::CalcTextSize(name.c_str(), nullptr, false, wrap_width).y +
                   ImGui::CalcTextSize(details.c_str(), nullptr, false, wrap_width).y + 6;
    return std::max(2 * line, height);
}

// Room after the list for the focused entry's whole text, so that the last
// entry can scroll above it.
void room_for_the_whole_line() { ImGui::Dummy(ImVec2(1, finder().whole_height)); }

// The focused entry's whole name and details over the panel's bottom, when
// they were cut in the list.
void whole_line_of_the_focused(const Finder& f) {
    if (f.focused_whole.empty())
        return;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImRect inner = window->InnerRect;
    float padding = ImGui::GetStyle().WindowPadding.x;
    float wrap = inner.GetWidth() - 2 * padding;
    // Wrapped, whole: the name and then its folder, size and check.
    float height = whole_text_height(f, wrap);
    ImVec2 top(inner.Min.x, inner.Max.y - height);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(top, inner.Max, ImGui::GetColorU32(ImGuiCol_PopupBg));
    draw->AddLine(top, ImVec2(inner.Max.x, top.y), ImGui::GetColorU32(colours::muted));
    size_t newline = f.focused_whole.find('\n');
    std::string name = f.focused_whole.substr(0, newline), details = f.focused_whole.substr(newline + 1);
    ImVec2 at(top.x + padding, top.y + 2);
    ImFont* font = ImGui::GetFont();
    float size = ImGui::GetFontSize();
    draw->AddText(font, size, at, ImGui::GetColorU32(ImGuiCol_Text), name.c_str(), nullptr, wrap);
    float name_height = ImGui::CalcTextSize(name.c_str(), nullptr, false, wrap).y;
    draw->AddText(font, size, ImVec2(at.x, at.y + name_height + 2), ImGui::GetColorU32(colours::muted),
                  details.c_str(), nullptr, wrap);
    ImGui::LogText("%s", f.focused_whole.c_str());  // the tests read what is shown
}

void found_list(Finder& f, float width, float height) {
    refresh_shown(f);
    (void)height;  // the list scrolls with the panel: one window for the focus to move in
    const float entry_height = 2 * ImGui::GetTextLineHeightWithSpacing();
    ImGuiListClipper clipper;
    clipper.Begin((int)f.shown.size(), entry_height);
    // The first good entry takes the focus when it appears, unless the player
    // moved. The popup's own first focus can land after it in the frame the
    // popup appears: asked again until it holds.
    if (f.first_entry != 0 && GImGui->NavId == f.first_entry)
        f.first_focused = true;
    bool focus_first = !f.first_focused && !f.player_moved && !f.shown.empty() && f.shown[0].good &&
                       !f.shown[0].build_failed;
    if (focus_first)
        clipper.IncludeItemByIndex(0);
    // Nothing takes the popup's own first focus: an A pressed while the
    // search has found nothing usable yet presses nothing (not the failed
    // image listed first, not "Browse folders").
    ImGui::PushItemFlag(ImGuiItemFlags_NoNavDefaultFocus, true);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const ShownItem& item = f.shown[i];
            const char* mark = f.kind == FinderKind::disc || f.kind == FinderKind::sd_folder
                                   ? (item.good ? check_mark : cross_mark)
                                   : "";
            if (f.kind == FinderKind::sd_folder && !item.good)
                mark = "";
            if (item.build_failed)
                mark = failed_mark;
            ImGuiID id = 0;
            const RowLines& lines = row_lines(f, (size_t)i);
            bool chosen = entry(i, mark, mark_colour(item), lines.name, lines.details, width - 20, &id,
                                &lines.name_size, &lines.details_size);
            if (i == 0 && focus_first) {
                f.first_entry = id;
                ImGui::SetFocusID(f.first_entry, ImGui::GetCurrentWindow());
                ImGui::SetNavCursorVisible(true);
            }
            if (chosen) {
                std::wstring path = utf8_to_utf16(item.path);  // choose() may clear the list
                choose(f, path);
                clipper.End();
                ImGui::PopItemFlag();
                return;
            }
        }
    }
    ImGui::PopItemFlag();
    room_for_the_whole_line();
}

// The places that exist, with the name each is shown by.
std::vector<std::pair<std::string, std::wstring>> existing_places() {
    UserPlaces places = user_places();
    std::vector<std::pair<std::string, std::wstring>> spots = {
        {"Downloads", places.downloads}, {"Desktop", places.desktop}, {"Documents", places.documents},
        {"Your folder", places.profile}, {"Linux home", places.linux_home}, {"baserom", root_path(L"baserom")}};
    for (const DriveRoot& drive : drives())
        spots.push_back({"Drive " + utf16_to_utf8(drive.root), drive.root});
    std::vector<std::pair<std::string, std::wstring>> found;
    for (const auto& spot : spots)
        if (!spot.second.empty() && folder_exists(spot.second))
            found.push_back(spot);
    return found;
}

void cancel_folder_listing(Finder& f) {
    if (f.folder_listing)
        f.folder_listing->cancel = true;  // it ends within one entry; nothing waits for it
    f.folder_listing = nullptr;
}

// Lists a folder (or the places, for an empty one) once, as it is opened.
void open_folder(Finder& f, const std::wstring& folder, const std::wstring& focus_name = L"") {
    f.folder = folder;
    f.focus_first_listed = true;
    if (f.kind == FinderKind::save_location && !folder.empty() && focus_name.empty()) {
        f.focus_first_listed = false;
        f.focus_use_folder = true;
    }
    f.focus_name = focus_name;
    f.player_moved = false;
    f.folder_items.clear();
    f.places.clear();
    if (folder.empty()) {
        cancel_folder_listing(f);
        f.places = existing_places();
        return;
    }
    // Listed and looked at off the UI thread (a folder of 10,000 images took
    // 35 ms to list natively, each image's look more); take_folder_marks
    // takes the list, then each mark, as they come.
    f.folder_marks.clear();
    f.folder_looked.clear();
    f.folder_listed = false;
    cancel_folder_listing(f);
    f.folder_listing = start_folder_listing(f.kind, folder);
}

// The browsed folder's list once it is made, then its marks as they come.
void take_folder_marks(Finder& f) {
    if (!f.folder_listing)
        return;
    std::vector<std::pair<size_t, FoundItem>> fresh;
    {
        std::lock_guard<std::mutex> hold(f.folder_listing->lock);
        if (!f.folder_listing->listed)
            return;
        if (!f.folder_listed) {
            f.folder_items.swap(f.folder_listing->items);
            f.folder_listed = true;
            f.folder_marks.assign(f.folder_items.size(), FoundItem());
            for (const ListedEntry& item : f.folder_items)
                f.folder_looked.push_back(!listing_looks_at(f.kind, item));
        }
        fresh.swap(f.folder_listing->marks);
    }
    for (auto& mark : fresh)
        if (mark.first < f.folder_marks.size()) {
            f.folder_marks[mark.first] = std::move(mark.second);
            f.folder_looked[mark.first] = true;
        }
}

// Up one folder from the one browsed; from a drive's root, the places.
// The folder just left takes the focus in the one above (its drive, in the places).
void go_up(Finder& f) {
    std::wstring up = folder_of(f.folder);
    bool at_root = f.folder.size() <= 3 || up.empty();
    std::wstring left = at_root ? f.folder : file_name_of(f.folder);
    open_folder(f, at_root ? L"" : (up.size() == 2 && up[1] == L':' ? up + L"\\" : up), left);
}

void browse_list(Finder& f, float width, float height) {
    (void)height;
    int index = 0;
    ImGuiID first = 0;
    if (f.folder.empty()) {
        bool named_seen = false;
        for (const auto& spot : f.places) {
            ImGuiID id = 0;
            bool chosen = entry(index++, "", colours::muted, spot.first, shorten_path(spot.second, 70), width - 20, &id);
            bool named = !f.focus_name.empty() && ntfs_path_key(utf16_to_utf8(spot.second)) == ntfs_path_key(utf16_to_utf8(f.focus_name));
            if (!first || (named && !named_seen))
                first = id;
            named_seen |= named;
            if (chosen) {
                std::wstring folder = spot.second;
                open_folder(f, folder);
                break;
            }
        }
    } else {
        if (entry(index++, "", colours::muted, "..", "Up one folder", width - 20, &first)) {
            go_up(f);
        } else {
            take_folder_marks(f);
            // Only the rows in sight are drawn: a folder of 10,000 images
            // costs what a screenful does.
            const float entry_height = 2 * ImGui::GetTextLineHeightWithSpacing();
            ImGuiListClipper clipper;
            clipper.Begin((int)f.folder_items.size(), entry_height);
            // Once listed: the folder just left (going up), else the first
            // entry that may be used (a folder, or an image not marked bad
            // nor failed), not "..".
            int focus_index = -1;
            if (f.focus_first_listed && f.folder_listed && !f.player_moved) {
                for (int i = 0; i < (int)f.folder_items.size() && focus_index < 0; ++i) {
                    const ListedEntry& item = f.folder_items[i];
                    // A file of a kind that gets no look (a picture, a zip) is listed because it may be used.
                    bool usable = item.is_folder || !listing_looks_at(f.kind, item) ||
                                  ((!f.folder_looked[i] || f.folder_marks[i].good) &&
                                                     !(f.kind == FinderKind::disc &&
                                                       last_build_failed_from(joined(f.folder, item.name))));
                    if (!f.focus_name.empty() ? ntfs_path_key(utf16_to_utf8(item.name)) == ntfs_path_key(utf16_to_utf8(f.focus_name))
                                              : usable)
                        focus_index = i;
                }
                if (focus_index < 0 && !f.focus_name.empty())  // gone meanwhile: the first entry
                    focus_index = f.folder_items.empty() ? -1 : 0;
                if (focus_index >= 0)
                    clipper.IncludeItemByIndex(focus_index);
                else
                    f.focus_name.clear();  // nothing listed to use: ".." keeps the focus below
            }
            int chosen = -1;
            while (chosen < 0 && clipper.Step()) {
                for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                    const ListedEntry& item = f.folder_items[i];
                    const FoundItem& marked = f.folder_marks[i];
                    bool looked = f.folder_looked[i];
                    std::string details = item.is_folder ? "Folder" : size_text(item.size);
                    bool failed = f.kind == FinderKind::disc && !item.is_folder &&
                                  last_build_failed_from(joined(f.folder, item.name));
                    if (!looked)
                        details += "  \xC2\xB7  Looking...";
                    else if (!marked.check.empty())
                        details += "  \xC2\xB7  " + marked.check;
                    if (looked && !marked.advice.empty())
                        details += "  \xC2\xB7  " + marked.advice;
                    if (failed)
                        details = std::string(failed_note) + "  \xC2\xB7  " + details;
                    bool has_mark = looked && ((f.kind == FinderKind::disc && !item.is_folder) || marked.good);
                    const char* mark = failed ? failed_mark : !has_mark ? "" : marked.good ? check_mark : cross_mark;
                    ImGuiID id = 0;
                    if (entry(index + i, mark,
                              failed ? colours::accent : marked.good ? colours::ok : colours::error,
                              visible_text(utf16_to_utf8(item.name)), details, width - 20, &id)) {
                        chosen = i;
                        break;
                    }
                    if (i == focus_index) {
                        ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
                        ImGui::SetNavCursorVisible(true);
                        ImGui::SetScrollHereY(0.3f);
                        f.focus_first_listed = false;
                        f.focus_name.clear();
                    }
                }
            }
            if (chosen >= 0) {
                clipper.End();
                // A choice may reopen the list: what it needs is copied first.
                std::wstring path = joined(f.folder, f.folder_items[chosen].name);
                if (f.folder_items[chosen].is_folder)
                    open_folder(f, path);
                else
                    choose(f, path);
            }
        }
    }
    // The places at once; a folder's ".." only when its listing holds
    // nothing to use (else its entry took the focus above).
    bool listing_empty = !f.folder.empty() && f.folder_listed && f.focus_first_listed && !f.player_moved;
    if (f.focus_first_listed && first != 0 && (f.folder.empty() || listing_empty)) {
        ImGui::SetFocusID(first, ImGui::GetCurrentWindow());
        ImGui::SetNavCursorVisible(true);
        ImGui::SetScrollY(0);
        f.focus_first_listed = false;
        f.focus_name.clear();
    }
    room_for_the_whole_line();
}

bool cancel_pressed() {
    ImGuiContext& g = *GImGui;  // the gamepad's cancel key follows the pad's style
    return ImGui::IsKeyPressed(ImGuiKey_Escape, false) || ImGui::IsKeyPressed(ImGuiKey_NavGamepadCancel, false);
}

bool system_dialog(FinderKind kind, std::wstring* path) {
    switch (kind) {
    case FinderKind::sd_folder: return pick_folder(L"Select your Switch SD card (its top folder)", path);
    case FinderKind::picture: return pick_file(FileKind::picture, path);
    case FinderKind::prod_keys: return pick_file(FileKind::prod_keys, path);
    case FinderKind::save_location: return pick_folder(L"Choose where the saves go", path);
    case FinderKind::saves_zip: return pick_file(FileKind::saves_zip, path);
    default: return pick_file(FileKind::disc, path);
    }
}

}  // namespace

std::string found_item_details(const FoundItem& item) {
    std::string details = visible_text(shorten_path(folder_of(item.path), 50));
    if (!item.is_folder)
        details += "  \xC2\xB7  " + size_text(item.size);
    if (!item.check.empty())
        details += "  \xC2\xB7  " + item.check;
    if (!item.advice.empty())
        details += "  \xC2\xB7  " + item.advice;
    if (item.build_failed)
        details = std::string(failed_note) + "  \xC2\xB7  " + details;
    return details;
}

bool apply_choice(FinderKind kind, const std::wstring& path, std::wstring* target) {
    Finder& f = finder();
    switch (kind) {
    case FinderKind::disc:
        choose_disc_image(path);
        return true;
    case FinderKind::sd_folder:
        if (!is_sd_card_folder(path)) {
            f.warning = not_a_card;
            return false;
        }
        g_state.sd_root = path;
        return true;
    default:
        if (target)
            *target = path;
        return true;
    }
}

void open_finder(FinderKind kind, std::wstring* target, bool by_pad) {
    close_finder();
    Finder& f = finder();
    f.open = true;
    f.by_pad = by_pad;
    f.kind = kind;
    f.target = target;
    if (kind == FinderKind::save_location) {
        // A folder to write into: nothing to search for, the places at once.
        f.search = no_file_search();
        f.browsing = true;
        open_folder(f, L"");
        return;
    }
    start_search(f);
}

bool finder_open() { return finder().open; }

bool finder_search_running() {
    const Finder& f = finder();
    return f.open && f.search && !f.search->done;
}

bool finder_listing_in_progress() {
    const Finder& f = finder();
    if (!f.folder_listing)
        return false;
    std::lock_guard<std::mutex> hold(f.folder_listing->lock);
    return !f.folder_listing->listed;
}

void browse_finder_to(const std::wstring& folder) {
    Finder& f = finder();
    if (!f.open)
        return;
    f.browsing = true;
    open_folder(f, folder);
}

void close_finder() {
    Finder& f = finder();
    // Nothing waits for the searches here: each ends within one image.
    cancel_file_search(f.search.get());
    f.search = no_file_search();
    cancel_folder_listing(f);
    f.folder_listed = false;
    f.folder_looked.clear();
    f.open = false;
    f.by_pad = false;
    f.popup_opened = false;
    f.shown.clear();
    f.labels.assign(1, "");
    f.label_ids.clear();
    f.rows.clear();
    f.browsing = false;
    f.folder.clear();
    f.folder_items.clear();
    f.folder_marks.clear();
    f.focus_first_listed = false;
    f.focused_whole.clear();
    f.places.clear();
    f.warning.clear();
    f.focus_use_folder = false;
    f.player_moved = false;
    f.first_focused = false;
    f.browse_focused = false;
    f.first_entry = 0;
    f.target = nullptr;
}

void draw_finder(float width, float height) {
    Finder& f = finder();
    if (!f.open)
        return;
    const float s = g_state.ui_scale;
    if (!f.popup_opened) {
        ImGui::OpenPopup("##finder");
        f.popup_opened = true;
    }
    ImGui::SetNextWindowPos(ImVec2(width * 0.5f, height * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The window's width up to a readable limit: long names and reasons fit.
    ImGui::SetNextWindowSize(ImVec2(std::min(width - 40 * s, 1500 * s), height - 60 * s), ImGuiCond_Always);
    bool keep_open = true;
    if (!ImGui::BeginPopupModal("##finder", &keep_open,
                                ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings)) {
        close_finder();
        return;
    }
    note_player_moves(f);
    section_header(title_of(f.kind));
    size_t entries = f.search->entries.load();
    std::string stopped;
    {
        std::lock_guard<std::mutex> hold(f.search->lock);
        stopped = f.search->stopped_why;
    }
    char count[96];
    if (!f.search->done)
        snprintf(count, sizeof count, "Looking... %zu entries so far.", entries);
    else
        snprintf(count, sizeof count, "Looked at %zu entries.", entries);
    if (f.kind == FinderKind::save_location)
        hint_text("Open a folder (a USB stick, an SD card, Documents...), then \"Use this folder\".");
    else
        hint_text((std::string(count) + (stopped.empty() ? "" : " " + stopped)).c_str());
    if (!f.warning.empty())
        ImGui::TextColored(colours::error, "%s", f.warning.c_str());

    // The buttons take no first focus of their own: the list's usable entry
    // gets it, or "Browse folders" once a search found nothing usable.
    ImGui::PushItemFlag(ImGuiItemFlags_NoNavDefaultFocus, true);
    // One row of buttons; where the saves go has no found ones to go back to.
    bool row_started = false;
    auto next_in_row = [&row_started] {
        if (row_started)
            ImGui::SameLine();
        row_started = true;
    };
    bool browse = false;
    if (f.kind != FinderKind::save_location) {
        next_in_row();
        browse = ImGui::Button(f.browsing ? "Back to the found ones" : "Browse folders");
    }
    if (!f.browsing && f.search->done && !f.player_moved && !f.first_focused && !f.browse_focused &&
        !any_usable_found(f)) {
        ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
        ImGui::SetNavCursorVisible(true);
        f.browse_focused = true;
    }
    if (browse) {
        f.browsing = !f.browsing;
        open_folder(f, L"");
    }
    bool use_dialog = false;
    if (!f.by_pad) {
        next_in_row();
        use_dialog = ImGui::Button("Use the Windows dialog...");
    }
    bool folder_choice = f.kind == FinderKind::sd_folder || f.kind == FinderKind::save_location;
    if (folder_choice && f.browsing && !f.folder.empty()) {
        next_in_row();
        bool use = ImGui::Button("Use this folder");
        // Where the saves go: the folder just opened is the likely choice.
        if (f.kind == FinderKind::save_location && f.focus_use_folder) {
            ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
            ImGui::SetNavCursorVisible(true);
            f.focus_use_folder = false;
        }
        if (use) {
            std::wstring folder = f.folder;
            choose(f, folder);
        }
    }
    next_in_row();
    bool close = ImGui::Button("Close");
    ImGui::PopItemFlag();
    if (f.by_pad)
        hint_text("The Windows dialog needs a mouse or keyboard: open this finder with one of them to use it.");
    if (f.browsing)
        text_in_width(f.folder.empty() ? std::string("Places and drives") : "In " + utf16_to_utf8(f.folder),
                      ImGui::GetContentRegionAvail().x, colours::muted);
    ImGui::Spacing();
    f.focused_whole.clear();
    if (f.open) {
        ImVec2 left = ImGui::GetContentRegionAvail();
        if (f.browsing)
            browse_list(f, left.x, left.y);
        else
            found_list(f, left.x, left.y);
    }
    if (f.open) {
        whole_line_of_the_focused(f);
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        f.whole_height = whole_text_height(f, window->InnerRect.GetWidth() - 2 * ImGui::GetStyle().WindowPadding.x);
    }
    // B or Escape inside a folder goes up one; at the places it leaves.
    bool cancel = cancel_pressed();
    if (f.open && cancel && f.browsing && !f.folder.empty()) {
        go_up(f);
        cancel = false;
    }
    if (f.open && (close || cancel || !keep_open)) {
        close_finder();
        ImGui::CloseCurrentPopup();
    } else if (f.open && use_dialog) {
        FinderKind kind = f.kind;
        std::wstring* target = f.target;
        std::wstring path;
        if (system_dialog(kind, &path) && apply_choice(kind, path, target))
            close_finder();
    }
    if (!f.open)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

bool picker_button(const char* label, FinderKind kind, std::wstring* target) {
    if (!ImGui::Button(label))
        return false;
    if (pressed_by_navigation()) {
        open_finder(kind, target, pressed_by_pad());
        return false;
    }
    std::wstring path;
    if (!system_dialog(kind, &path))
        return false;
    if (apply_choice(kind, path, target)) {
        ask_focus_after_choice(kind);
        return true;
    }
    // Chosen in the system dialog: its warning is the system's box, as it always was.
    warning_box(utf8_to_utf16(finder().warning).c_str());
    finder().warning.clear();
    return false;
}
