/*
 * Draws the small pieces the launcher's pages share, in Dear ImGui's immediate mode: a call lays
 * out its items for this frame and acts on a press at once. What must last between frames, such as
 * the time of a copy or the problem address, is kept in g_state. The setup run is read through its
 * state and step values and, for its text, under the log's mutex, which is taken for short
 * stretches. The choices that need no drawing (a fitted width, the next item, the failure line, a
 * shortened text) are plain functions the drawing code or the pages call. Fonts, colours and ids
 * pushed here are popped before the function returns.
 */
#include "ui/widgets.h"

#include "base/paths.h"
#include "base/platform.h"
#include "base/text.h"
#include "imgui_internal.h"
#include "state/launcher_state.h"
#include "support/crash_report.h"
#include "support/support_file.h"
#include "ui/focus_road.h"
#include "ui/outside_windows.h"
#include "ui/shell_actions.h"

static float scale() { return g_state.ui_scale; }

void section_header(const char* text) {
    ImGui::PushFont(g_state.font_semibold, 20.0f * scale());
    ImGui::PushStyleColor(ImGuiCol_Text, colours::accent);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void hint_text(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colours::muted);
    // Passed through "%s", so a percent sign in a hint is printed and not read as a format.
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

bool big_button(const char* label, const ImVec2& size, bool primary, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    if (primary) {
        // Four colours are pushed here, and the pop after the button takes off four: a colour
        // added or removed must change that number too.
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.92f, 0.72f, 0.24f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1.00f, 0.80f, 0.32f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.85f, 0.65f, 0.18f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.10f, 0.10f, 0.14f, 1.0f));
    }
    // big_button_width pushes the button font by itself, so it can be called before the push
    // below. Both must use the same font and size, or the label would be measured in one and drawn
    // in another.
    ImVec2 fitted(big_button_width(label, size.x), size.y);
    ImGui::PushFont(g_state.font_semibold, 20.0f * scale());
    bool pressed = ImGui::Button(label, fitted);
    ImGui::PopFont();
    if (primary)
        ImGui::PopStyleColor(4);
    ImGui::EndDisabled();
    // Tied to `enabled` as well, so a caller can start its action on true alone.
    return pressed && enabled;
}

float fitted_width(float width, float label_width, float padding_x) {
    // A label 200 wide with a padding of 8 needs 216: a width of 180 grows to 216, one of 260
    // stays.
    float needed = label_width + 2 * padding_x;
    return needed > width ? needed : width;
}

float big_button_width(const char* label, float width) {
    ImGui::PushFont(g_state.font_semibold, 20.0f * scale());
    // The `true` leaves out what follows "##" in the label, so an id suffix takes no room.
    float fitted = fitted_width(width, ImGui::CalcTextSize(label, nullptr, true).x, ImGui::GetStyle().FramePadding.x);
    ImGui::PopFont();
    return fitted;
}

int cycle_step(int value, int count, bool backwards) {
    // Adding count first keeps the left side from going below 0: with 4 items, back from 0 is (0 +
    // 3) % 4 = 3, and forward from 3 is 0. count must be at least 1, since the modulo divides by
    // it.
    return backwards ? (value + count - 1) % count : (value + 1) % count;
}

bool cycle_selector(const char* id, int& value, const char* const* items, int count, float width) {
    // Each selector names its button "##box", so this id is what keeps several on one page apart.
    ImGui::PushID(id);
    ImVec2 p = ImGui::GetCursorScreenPos();
    float h = 1.25f * ImGui::GetFrameHeight();
    // An InvisibleButton is left out of keyboard and pad navigation unless this flag is given;
    // without it the arrow keys below would have no focused box to work on.
    ImGui::InvisibleButton("##box", ImVec2(width, h), ImGuiButtonFlags_EnableNav);
    bool hovered = ImGui::IsItemHovered();
    bool changed = false;
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
        // For a box 300 wide that starts at x = 100 the border lies at 190: a click at 180 steps
        // back, one at 200 forward.
        value = cycle_step(value, count, ImGui::GetIO().MousePos.x < p.x + 0.3f * width);
        changed = true;
    }
    if (ImGui::IsItemFocused()) {
        // Left and right step the list, so they must not also move focus:
        // the box owns them while focused, and navigation skips owned keys.
        const ImGuiKey keys[] = {ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_GamepadDpadLeft,
                                 ImGuiKey_GamepadDpadRight};
        for (ImGuiKey key : keys)
            ImGui::SetKeyOwner(key, ImGui::GetItemID());
        // `true` accepts key repeat, so a held arrow goes on stepping and the function returns
        // true for each step.
        if (ImGui::IsKeyPressed(ImGuiKey_LeftArrow, true) || ImGui::IsKeyPressed(ImGuiKey_GamepadDpadLeft, true)) {
            value = cycle_step(value, count, true);
            changed = true;
        }
        if (ImGui::IsKeyPressed(ImGuiKey_RightArrow, true) || ImGui::IsKeyPressed(ImGuiKey_GamepadDpadRight, true)) {
            value = cycle_step(value, count, false);
            changed = true;
        }
    }
    // The visible box is painted over the invisible button's area, in this order: the fill, then
    // the arrows and label on top of it.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(p, ImVec2(p.x + width, p.y + h), hovered ? IM_COL32(44, 52, 80, 255) : IM_COL32(36, 43, 66, 255),
                        3.0f);
    float font_size = ImGui::GetFontSize();
    float arrow_y = p.y + (h - font_size) / 2;
    const ImU32 arrow_colour = IM_COL32(170, 178, 200, 255);
    draw->AddText(ImVec2(p.x + 0.8f * font_size, arrow_y), arrow_colour, "<");
    draw->AddText(ImVec2(p.x + width - 0.8f * font_size - ImGui::CalcTextSize(">").x, arrow_y), arrow_colour, ">");
    // An out-of-range value is clamped for drawing only, and the caller's variable stays as it is:
    // with 3 items, a value of 7 shows item 2. An empty list has nothing to index.
    int shown = value < 0 ? 0 : value > count - 1 ? count - 1 : value;
    ImGui::PushFont(g_state.font_semibold, 20.0f * scale());
    // Measured after the font push, so the label is centred by the size it is drawn in.
    ImVec2 label_size = ImGui::CalcTextSize(items[shown]);
    draw->AddText(ImVec2(p.x + (width - label_size.x) / 2, p.y + (h - label_size.y) / 2), IM_COL32(235, 238, 245, 255),
                  items[shown]);
    ImGui::PopFont();
    ImGui::PopID();
    return changed;
}

bool text_in_width(const std::string& text, float room, const ImVec4& colour, bool tooltip, const ImVec2* known_size) {
    ImVec2 at = ImGui::GetCursorScreenPos();
    // A known_size must have been measured with the font and size now in use: it decides whether
    // the text is cut and how much room the line takes.
    ImVec2 size = known_size ? *known_size : ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size());
    if (size.x <= room) {
        // Drawn as TextUnformatted draws it, without measuring it again.
        ImGui::ItemSize(size, 0.0f);
        // False when the line is scrolled out of view: the drawing is skipped, but ItemSize has
        // already taken its space, so the layout does not shift.
        if (ImGui::ItemAdd(ImRect(at, ImVec2(at.x + size.x, at.y + size.y)), 0)) {
            ImGui::PushStyleColor(ImGuiCol_Text, colour);
            ImGui::RenderText(at, text.c_str(), text.c_str() + text.size(), false);
            ImGui::PopStyleColor();
        }
        return false;
    }
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // A negative room counts as 0, so the end never lies left of the start and the Dummy below
    // gets no negative width.
    ImVec2 end(at.x + (room > 0 ? room : 0), at.y + size.y);
    ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), at, end, end.x, text.c_str(), text.c_str() + text.size(),
                              &size);
    ImGui::PopStyleColor();
    // RenderTextEllipsis only paints. The Dummy takes the space in the layout and is the item the
    // hover test below asks about.
    ImGui::Dummy(ImVec2(end.x - at.x, size.y));
    ImGui::LogText("%s", text.c_str());  // the tests read what is shown
    if (tooltip && ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", text.c_str());
    return true;
}

void report_problem_button() {
    if (ImGui::Button("Report a problem")) {
        // Built once per press and kept, so the address opened is also the one "Copy address"
        // hands over.
        g_state.problem_address = problem_report_url();
        open_outside(utf8_to_utf16(g_state.problem_address));
    }
}

void problem_address_line() {
    if (g_state.problem_address.empty())
        return;
    double now = ImGui::GetTime();
    bool copied = now - g_state.problem_address_copied_at < 2.0;
    // With "###" the id comes only from what follows it, so the button stays the same item, with
    // its focus, while its label changes. A press at 10.0 s reads "Copied" until 12.0 s.
    if (ImGui::Button(copied ? "Copied###copy_address" : "Copy address###copy_address")) {
        ImGui::SetClipboardText(g_state.problem_address.c_str());
        g_state.problem_address_copied_at = now;
    }
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    // The whole address is long (the summary is in it): as much as fits, and
    // all of it on hover. Inside a page's column, up to the column's wrap position.
    float wrap = ImGui::GetCurrentWindow()->DC.TextWrapPos;
    // The wrap position and the cursor are both measured from the window's left edge, so their
    // difference is the room left: 600 - 140 = 460. With no wrap position set, the rest of the
    // content region counts.
    float room = wrap > 0 ? wrap - ImGui::GetCursorPosX() : ImGui::GetContentRegionAvail().x;
    text_in_width(g_state.problem_address, room, colours::muted);
}

void crash_notice_line() {
    if (!g_state.crash_notice)
        return;
    ImGui::TextColored(colours::accent, "%s", crash_notice_text);
    if (ImGui::Button("Open the support folder")) {
        open_outside(support_folder());
        end_crash_notice();
    }
    ImGui::SameLine();
    report_problem_button();
    ImGui::SameLine();
    if (ImGui::Button("Dismiss"))
        end_crash_notice();  // the report stays in support\ for the support file
    // Draws nothing until "Report a problem" has filled in an address.
    problem_address_line();
    ImGui::Spacing();
}

// Every log line on the clipboard, Windows' line ends; "Copied" for 2 s.
void copy_log_button() {
    double now = ImGui::GetTime();
    bool copied = now - g_state.log_copied_at < 2.0;
    if (ImGui::Button(copied ? "Copied###copy_log" : "Copy log###copy_log")) {
        std::string text;
        {
            // The lines can change on another thread, so they are joined under the lock; the
            // clipboard is set after it is let go.
            std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
            for (const std::string& line : g_state.log.lines)
                text += line + "\r\n";
        }
        ImGui::SetClipboardText(text.c_str());
        g_state.log_copied_at = now;
    }
}

std::string failure_line(const std::vector<std::string>& lines) {
    // Goes from the newest line back. The test comes before the decrement, so the unsigned index
    // never wraps and an empty log skips both loops.
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i].find("ERROR") != std::string::npos)
            return visible_text(lines[i]);
    // Reached only when no line says "ERROR". Blank lines are passed over: "Linking" followed by "
    // " gives "Linking".
    for (size_t i = lines.size(); i-- > 0;) {
        std::string shown = visible_text(lines[i]);
        if (shown.find_first_not_of(" \t") != std::string::npos)
            return shown;
    }
    return "";
}

void progress_panel(float width, const char* title, void (*beside_copy_log)()) {
    // Loaded once, so the heading, bar and error text agree, and the colour's push and pop match,
    // even if the run ends while the panel is drawn.
    int32_t state = g_state.setup_state.load();
    ImGui::PushFont(g_state.font_semibold, 20.0f * scale());
    ImGui::PushStyleColor(ImGuiCol_Text, colours::accent);
    ImGui::TextUnformatted(state == Succeeded ? "DONE"
                           : state == Failed  ? "INSTALL FAILED"
                           : state == Stopped ? "STOPPED"
                                              : title);
    ImGui::PopStyleColor();
    ImGui::PopFont();
    std::string step_text;
    {
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        step_text = g_state.log.step_text;
    }
    // Step 3 of 7 fills about 43 %. A finished run fills the bar whatever step was noted last.
    float fraction = state == Succeeded ? 1.0f : g_state.log.step.load() / 7.0f;
    // A failed run's bar stops where it failed, in the error colour.
    if (state == Failed)
        ImGui::PushStyleColor(ImGuiCol_PlotHistogram, colours::error);
    ImGui::ProgressBar(fraction, ImVec2(width, 0), "");
    if (state == Failed)
        ImGui::PopStyleColor();
    ImGui::TextWrapped("%s", step_text.c_str());
    if (state == Failed) {
        // The error that ended it, whole and wrapped: the log's lines are cut at its edge.
        std::string why;
        {
            std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
            why = failure_line(g_state.log.lines);
        }
        if (!why.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, colours::error);
            ImGui::TextWrapped("%s", why.c_str());
            ImGui::PopStyleColor();
        }
    }
    // Takes log_mutex itself, so it must come after the blocks above have let go: a std::mutex
    // cannot be locked twice by one thread.
    copy_log_button();
    // Where the footer sends the player: setup.log, opened for them.
    if ((state == Failed || state == Stopped) && path_exists(root_path(L"setup.log"))) {
        ImGui::SameLine();
        if (ImGui::Button("Open setup.log"))
            open_outside(root_path(L"setup.log"));
    }
    if (beside_copy_log) {
        ImGui::SameLine(0, 20 * scale());
        beside_copy_log();
    }
    // A height of 0 takes all the room left, so what belongs above the log has to be drawn before
    // it.
    ImGui::BeginChild("log", ImVec2(width, 0));
    ImGui::PushFont(g_state.font_subtitle, 16.5f * scale());
    {
        // Held for the whole loop: `lines` is a reference, and begin, end and cut point into its
        // strings, which a line added meanwhile could move.
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        // Only the visible lines are drawn: the log can hold 2000 of them.
        // The log never scrolls sideways, so of each line only the part that
        // fits the width (and the glyph cut by the edge) can show.
        const std::vector<std::string>& lines = g_state.log.lines;
        ImFont* font = ImGui::GetFont();
        float font_size = ImGui::GetFontSize();
        float visible_width = ImGui::GetContentRegionAvail().x;
        ImGuiListClipper clipper;
        // With no height given, the clipper measures the first row and takes the others to be as
        // high, so each line must stay one unwrapped row.
        clipper.Begin((int)lines.size());
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const char* begin = lines[i].data();
                const char* end = begin + lines[i].size();
                const char* cut = end;
                // Stops at the first character that would pass visible_width and leaves cut there;
                // for a line that fits, cut is at the end.
                font->CalcTextSizeA(font_size, visible_width, 0.0f, begin, end, &cut);
                if (cut < end) {
                    unsigned int codepoint;
                    // Moves on by the whole UTF-8 length of that one character, so the part drawn
                    // never ends inside its bytes.
                    cut += ImTextCharFromUtf8(&codepoint, cut, end);
                }
                ImGui::TextUnformatted(begin, cut);
                if (cut < end && ImGui::IsItemHovered()) {
                    // A cut line whole on hover, wrapped within the window.
                    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(ImGui::GetMainViewport()->Size.x * 0.8f, FLT_MAX));
                    ImGui::BeginTooltip();
                    ImGui::PushTextWrapPos(ImGui::GetMainViewport()->Size.x * 0.75f);
                    ImGui::TextUnformatted(begin, end);
                    ImGui::PopTextWrapPos();
                    ImGui::EndTooltip();
                }
            }
        }
    }
    // Follows new lines only while the view is within 4 px of the end: with a maximum of 1000,
    // from 996 on. A player who has scrolled up keeps their place.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4)
        ImGui::SetScrollHereY(1.0f);
    ImGui::PopFont();
    ImGui::EndChild();
}

std::string shorten_text(const std::string& text, size_t limit) {
    // By characters: a cut inside a character's bytes shows as "ï¿½".
    std::vector<size_t> starts;  // where each character begins
    // In UTF-8 the bytes that continue a character have the form 10xxxxxx, which this mask turns
    // into 0x80. The two bytes C3 A9 therefore count as one start.
    for (size_t i = 0; i < text.size(); ++i)
        if (((unsigned char)text[i] & 0xC0) != 0x80)
            starts.push_back(i);
    // A limit below 17 has no room for the 14 leading characters and the three dots, so the text
    // comes back whole, even when it is longer.
    if (starts.size() <= limit || limit < 17)
        return text;
    // Index 14 is where the 15th character begins, so the head holds 14 whole characters. The
    // check above makes sure there are that many.
    size_t head_end = starts[14];
    size_t tail_start = starts[starts.size() - (limit - 17)];
    return text.substr(0, head_end) + "..." + text.substr(tail_start);
}

// Converted first, so the limit counts characters: one stored as two UTF-16 units counts once.
std::string shorten_path(const std::wstring& path, size_t limit) { return shorten_text(utf16_to_utf8(path), limit); }
