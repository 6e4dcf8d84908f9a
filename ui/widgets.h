// The shared colours and the small drawing functions the pages use.
#pragma once

#include <string>
#include <vector>

#include "imgui.h"

namespace colours {
const ImVec4 accent(0.95f, 0.75f, 0.24f, 1.0f);
const ImVec4 muted(0.58f, 0.62f, 0.72f, 1.0f);
const ImVec4 error(0.95f, 0.45f, 0.40f, 1.0f);
const ImVec4 ok(0.45f, 0.85f, 0.50f, 1.0f);
const ImVec4 mode_label(0.55f, 0.68f, 0.95f, 1.0f);
const ImVec4 on_accent(0.08f, 0.08f, 0.12f, 1.0f);

const ImU32 sidebar_background = IM_COL32(14, 17, 27, 255);
const ImU32 divider = IM_COL32(48, 56, 82, 255);
const ImU32 nav_hover = IM_COL32(22, 26, 40, 255);
const ImU32 nav_selected = IM_COL32(28, 33, 50, 255);
const ImU32 accent_bar = IM_COL32(242, 190, 60, 255);
const ImU32 nav_text = IM_COL32(215, 220, 232, 255);
}  // namespace colours

void section_header(const char* text);
void hint_text(const char* text);
// The label never gets cut: the button is wider than `size` when the label
// plus the frame padding on both sides needs it.
bool big_button(const char* label, const ImVec2& size, bool primary, bool enabled);
// The width a button of `width` needs for a label `label_width` wide.
float fitted_width(float width, float label_width, float padding_x);
// The width big_button gives `label` (in its font) for a size of `width`.
float big_button_width(const char* label, float width);
// A box showing one item between "<" and ">": a click on its left 30 % steps
// back, elsewhere forward, arrow keys when focused; both wrap around.
bool cycle_selector(const char* id, int& value, const char* const* items, int count, float width);
// The live view of a setup run: heading, step bar, step text and the log.
// `beside_copy_log` draws more on Copy log's line (the Play page's disc row after a failure).
void progress_panel(float width, const char* title, void (*beside_copy_log)() = nullptr);
// After a crash of the launcher: its line and "Open the support folder",
// at the top of the Play and install pages, until opened or something starts.
void crash_notice_line();
// "Report a problem": the new-issue address with the title and summary filled
// in, opened in the browser; then shown with "Copy address" beside it (a
// Proton prefix often has no browser).
void report_problem_button();
void problem_address_line();
// The line a failed build's panel shows whole: the last line that says
// "ERROR", else the last one with anything on it (visible text only).
std::string failure_line(const std::vector<std::string>& lines);

// The panel's "Copy log" button (reads "Copied" for 2 s after a press).
void copy_log_button();

// One line of text in `colour`, cut with "..." where it would pass `room`
// pixels from the cursor; the whole text shows in a tooltip then. True when
// it was cut.
bool text_in_width(const std::string& text, float room, const ImVec4& colour, bool tooltip = true,
                   const ImVec2* known_size = nullptr);  // the text's size, when the caller keeps it

// The path in UTF-8, cut to `limit` characters as its first 14 characters,
// "..." and its tail; a character is never cut in two.
std::string shorten_path(const std::wstring& path, size_t limit);
std::string shorten_text(const std::string& text, size_t limit);

// The step the click at mouse_x lands on; the pure part of cycle_selector.
int cycle_step(int value, int count, bool backwards);
