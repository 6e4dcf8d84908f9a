// The launcher's own finder: a panel in its window that lists the disc
// images (or SD card folders, pictures, prod.keys) found on this PC, lets
// the player browse folders, or hands over to the Windows dialog. Unlike
// that dialog it keeps the frame loop running, so a controller works in it.
#pragma once

#include <string>

#include "search/file_search.h"

// Opens the finder for a picker. The choice goes where the picker's goes:
// the disc image's check, the SD card, or `target` (picture, prod.keys).
// Opened by pad, it does not offer the Windows dialog, which a pad can
// neither drive nor close.
void open_finder(FinderKind kind, std::wstring* target = nullptr, bool by_pad = false);
bool finder_open();
// Each frame, inside the launcher's root window, after the page and the footer.
void draw_finder(float width, float height);
// Ends the search and forgets the finder (at exit; tests).
void close_finder();

// A picker's button: a mouse click opens the system dialog as it always did;
// pressed with a controller or the keyboard, the finder opens. The system
// dialog's choice is applied here; true when it made one.
bool picker_button(const char* label, FinderKind kind, std::wstring* target = nullptr);

// Applies a choice as the picker of that kind would: false (with the
// finder's warning set) when an SD card folder is not one.
bool apply_choice(FinderKind kind, const std::wstring& path, std::wstring* target);

// Browse folders straight into `folder`, as the player's presses would reach
// it (tests and benchmarks).
void browse_finder_to(const std::wstring& folder);
// Whether a browsed folder is still being listed (tests wait for it as the
// player's next frames would).
bool finder_listing_in_progress();
// Whether the open finder's search still runs (its count moves).
bool finder_search_running();

// The lines the finder shows for a found item (tests read them).
std::string found_item_details(const FoundItem& item);
