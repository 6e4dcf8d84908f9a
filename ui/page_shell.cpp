/*
 * Draws the whole launcher window once a frame: sidebar, banner, current page, footer, then the
 * finder and the questions. g_state.page ties it together: the sidebar, the shoulder buttons and
 * open_page_by_button set it, and draw_page picks the page from it later in the same frame. The
 * functions at the top work out entries, sizes and texts from their arguments alone. A page change
 * made by key or controller also leaves a flag, and the next page drawn gives its first control
 * the focus.
 */
#include "ui/page_shell.h"

#include <algorithm>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/about_page.h"
#include "ui/controls_page.h"
#include "ui/finder.h"
#include "ui/focus_road.h"
#include "ui/footer.h"
#include "ui/install_page.h"
#include "ui/mods_page.h"
#include "ui/pad_navigation.h"
#include "ui/page_scroll.h"
#include "ui/play_page.h"
#include "ui/questions.h"
#include "ui/settings_pages.h"
#include "ui/shell_actions.h"
#include "ui/update_page.h"
#include "ui/widgets.h"

// The order here is both the order down the sidebar and the order the shoulder buttons step
// through. The installers reuse Page::play under the label Install, and draw_page shows the
// install page for it.
std::vector<NavEntry> navigation_entries(LauncherMode mode, bool update_known) {
    std::vector<NavEntry> entries;
    if (mode == Launcher) {
        const NavEntry launcher_entries[] = {{Page::play, "Play"},         {Page::graphics, "Graphics"},
                                             {Page::game, "Game"},         {Page::mods, "Mods"},
                                             {Page::controls, "Controls"}, {Page::about, "About"}};
        entries.assign(std::begin(launcher_entries), std::end(launcher_entries));
    } else {
        entries = {{Page::play, "Install"}, {Page::about, "About"}};
    }
    if (update_known)
        entries.push_back({Page::update, "Update"});
    return entries;
}

// Fits the picture to the strip's width and crops it evenly at top and bottom. A 1000 by 200 strip
// and a 1600 by 800 picture give f = 0.2 * 2 = 0.4, so v runs from 0.3 to 0.7. The strip's width
// and the picture's height must not be zero.
BannerUv banner_uv(float strip_width, float strip_height, int picture_width, int picture_height) {
    float f = (strip_height / strip_width) * ((float)picture_width / (float)picture_height);
    float v0 = (1 - f) / 2;
    return {v0, v0 + f};
}

bool banner_size_acceptable(uint32_t width, uint32_t height) {
    return width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

// The banner gives way to the page: it gets what is left after the gaps and page_room_wanted, up
// to its full height. The slim height is the outer limit, so it holds even when the room is
// negative.
float banner_height(float height, float scale) {
    float room = height - (26 + 74 + page_room_wanted) * scale;
    return std::max(banner_slim_height * scale, std::min(banner_full_height * scale, room));
}

// At scale 1, a window 700 high with a banner of 150 gives a top of 176 and a height of 700 - 176
// - 74 = 450.
PageArea page_area(float height, float scale) {
    float top = banner_height(height, scale) + 26 * scale;
    // Its bottom 74 above the window's (10 above the footer), as it always was.
    return {top, std::max(0.0f, height - top - 74 * scale)};
}

bool page_has_two_columns(float page_width, float scale) { return page_width >= two_columns_from * scale; }

// Rises evenly from 0 to 1 over banner_fade_seconds, counted from the picture's arrival. A clock
// still before arrived_at gives 0.
float banner_alpha(bool pending, double arrived_at, double now) {
    if (pending)
        return 0.0f;
    double part = (now - arrived_at) / banner_fade_seconds;
    return part >= 1 ? 1.0f : part <= 0 ? 0.0f : (float)part;
}

// Scales the alpha byte and leaves the colour bytes alone. The added half rounds to nearest: 255
// at 0.5 becomes 128. Alpha must stay within 0 to 1, or the result no longer fits its byte.
static ImU32 faded(ImU32 colour, float alpha) {
    ImU32 a = (ImU32)(((colour >> IM_COL32_A_SHIFT) & 0xFF) * alpha + 0.5f);
    return (colour & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

const char* mode_line(LauncherMode mode) {
    return mode == SwitchInstaller ? "Switch installer" : mode == AndroidInstaller ? "Android installer" : "PC recompilation";
}

const char* banner_subtitle(LauncherMode mode) {
    // Two spaces, a middle dot and two spaces before the disc ID.
    return mode == SwitchInstaller    ? "Static recompilation for Nintendo Switch  \xC2\xB7  K4WM2T"
           : mode == AndroidInstaller ? "Static recompilation for Android  \xC2\xB7  K4WM2T"
                                      : "Static recompilation for PC  \xC2\xB7  K4WM2T";
}

namespace {

// Stays set while the finder hides the page, so the focus still moves once the page is drawn
// again.
bool focus_page_pending = false;

// The page's first control takes the focus the next time the page is drawn.
void focus_the_page_next() { focus_page_pending = true; }

// Inside the page's child, before its first item: the next item that can take
// the focus takes it, as Tab would reach it, without pressing it.
void focus_first_control_of_the_page() {
    if (!focus_page_pending)
        return;
    focus_page_pending = false;
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::SetNavWindow(window);
    // From no item: a focus left on a control after the page (the footer's
    // PLAY) would make Tab's "next" wrap round to the sidebar.
    ImGui::SetNavID(0, ImGuiNavLayer_Main, window->NavRootFocusScopeId, ImRect());
    // The request is matched against items as they are submitted, so it has to come before the
    // page's first one. The focus frame's visibility is left as it was.
    ImGui::NavMoveRequestSubmit(ImGuiDir_None, ImGuiDir_Down, ImGuiNavMoveFlags_IsTabbing | ImGuiNavMoveFlags_NoSetNavCursorVisible,
                                ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
    // One step forward: the counter runs down at each tab stop, and the one that brings it to zero
    // gets the focus.
    g.NavTabbingDir = 1;
    g.NavTabbingCounter = 1;
}

// What was held as the page changed or the game ended does nothing more.
void hold_over_at_changes() {
    // Starts as the page of the first call, so the first frame does not count as a change.
    static Page last_page = g_state.page;
    static bool game_was_running = false;
    bool running = game_is_running();
    if (last_page != g_state.page || (game_was_running && !running))
        hold_over_pad_buttons();
    last_page = g_state.page;
    game_was_running = running;
}

}  // namespace

// The comparison comes before the assignment, so choosing the page already open moves no focus.
// After a mouse click the focus is left alone too.
void open_page_by_button(Page page) {
    if (pressed_by_navigation() && g_state.page != page)
        focus_the_page_next();
    g_state.page = page;
}

namespace {

void draw_sidebar(ImDrawList* draw, float s, float H) {
    draw->AddRectFilled(ImVec2(0, 0), ImVec2(220 * s, H), colours::sidebar_background);
    draw->AddLine(ImVec2(220 * s, 0), ImVec2(220 * s, H), colours::divider, 1.0f);

    ImGui::SetCursorPos(ImVec2(26 * s, 30 * s));
    ImGui::TextColored(colours::muted, "Zarvel");
    ImGui::SetCursorPos(ImVec2(26 * s, 50 * s));
    ImGui::PushFont(g_state.font_bold, 28 * s);
    ImGui::TextColored(colours::accent, "BRIMLET");
    ImGui::PopFont();
    ImGui::SetCursorPos(ImVec2(26 * s, 84 * s));
    ImGui::PushFont(g_state.font_semibold, 20 * s);
    ImGui::TextColored(colours::mode_label, "%s", mode_line(g_state.mode));
    ImGui::PopFont();

    float y = 130 * s;
    std::vector<NavEntry> entries = navigation_entries(g_state.mode, !copy_latest_version().empty());
    // Runs before the entries are drawn, so the highlight is already on the new page in this
    // frame.
    if (switch_page_by_shoulder_buttons(entries))
        focus_the_page_next();
    for (const NavEntry& entry : entries) {
        ImGui::SetCursorPos(ImVec2(0, y));
        // The buttons share the label "nav"; the page number keeps their IDs apart.
        ImGui::PushID((int)entry.page);
        // An invisible button is skipped by keyboard and gamepad navigation unless EnableNav is
        // given. The width stops one pixel short of the divider.
        if (ImGui::InvisibleButton("nav", ImVec2(220 * s - 1, 40 * s), ImGuiButtonFlags_EnableNav)) {
            // Chosen with A or Enter: on to the page, as LB/RB go; a click leaves the focus alone.
            if (pressed_by_navigation() && g_state.page != entry.page)
                focus_the_page_next();
            g_state.page = entry.page;
        }
        // Read after the press above, so a newly chosen entry is highlighted at once.
        bool current = g_state.page == entry.page;
        if (current || ImGui::IsItemHovered())
            draw->AddRectFilled(ImVec2(0, y), ImVec2(220 * s - 1, y + 40 * s),
                                current ? colours::nav_selected : colours::nav_hover);
        if (current)
            draw->AddRectFilled(ImVec2(0, y), ImVec2(4 * s, y + 40 * s), colours::accent_bar);
        draw->AddText(ImVec2(28 * s, y + (40 * s - ImGui::GetFontSize()) / 2),
                      current ? colours::accent_bar : colours::nav_text, entry.label);
        ImGui::PopID();
        y += 40 * s;
    }

    std::string latest = copy_latest_version();
    if (!latest.empty()) {
        // Bottom-aligned over the button: a notice that wraps grows upwards
        // instead of running under it. One line sits at H - 128 as before.
        std::string notice = "Update available: " + latest;
        // The wrap width of 184 is the drawn one, from 18 to 202; change them together or the
        // measured height will be wrong.
        float notice_height = ImGui::CalcTextSize(notice.c_str(), nullptr, false, 184 * s).y;
        // A notice 40 high at scale 1 starts at H - 148 and still ends at H - 108, 6 above the
        // button.
        ImGui::SetCursorPos(ImVec2(18 * s, H - 108 * s - std::max(notice_height, 20 * s)));
        ImGui::PushTextWrapPos(202 * s);
        ImGui::TextColored(colours::accent, "%s", notice.c_str());
        ImGui::PopTextWrapPos();
        ImGui::SetCursorPos(ImVec2(18 * s, H - 102 * s));
        ImGui::PushStyleColor(ImGuiCol_Button, colours::accent);
        ImGui::PushStyleColor(ImGuiCol_Text, colours::on_accent);
        if (ImGui::Button("See what's new", ImVec2(184 * s, 0)))
            open_page_by_button(Page::update);
        ImGui::PopStyleColor(2);
    }

    draw->AddLine(ImVec2(0, H - 64 * s), ImVec2(220 * s, H - 64 * s), colours::divider, 1.0f);
    ImGui::SetCursorPos(ImVec2(26 * s, H - 64 * s + (64 * s - ImGui::GetFrameHeight()) / 2));
    // Clears the button's resting background; its hover and pressed colours still show.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    if (ImGui::Button("Quit"))
        quit_pressed();  // asks first while a build runs; a running game keeps running
    ImGui::PopStyleColor();
}

// Drawn in layers, each over the one before: picture or gradient, dark shade, accent line, title.
void draw_banner(ImDrawList* draw, float s, float x0, float W, float H) {
    float bw = W - x0;
    float bottom = banner_height(H, s);
    float alpha = banner_alpha(g_state.banner_pending, g_state.banner_arrived_at, ImGui::GetTime());
    if (alpha <= 0.0f) {
        // Still being decoded: the window's own colour, the title on it as always.
    } else if (!g_state.banner_texture) {
        // No picture to show: a blue gradient stands in, with corners given clockwise from the top
        // left.
        draw->AddRectFilledMultiColor(ImVec2(x0, 0), ImVec2(W, bottom), faded(IM_COL32(24, 58, 140, 255), alpha),
                                      faded(IM_COL32(40, 120, 220, 255), alpha),
                                      faded(IM_COL32(20, 40, 100, 255), alpha), faded(IM_COL32(12, 22, 60, 255), alpha));
    } else {
        // Worked out each frame from the current strip, so resizing the window changes the crop
        // and does not stretch the picture.
        BannerUv uv = banner_uv(bw, bottom, g_state.banner_width, g_state.banner_height);
        draw->AddImage(ImTextureRef((ImTextureID)(intptr_t)g_state.banner_texture), ImVec2(x0, 0), ImVec2(W, bottom),
                       ImVec2(0, uv.v0), ImVec2(1, uv.v1), faded(IM_COL32_WHITE, alpha));
    }
    // A shade behind the title, nearly opaque at the left and gone at 62% of the width. It does
    // not follow the picture's fade.
    draw->AddRectFilledMultiColor(ImVec2(x0, 0), ImVec2(x0 + 0.62f * bw, bottom), IM_COL32(10, 12, 20, 235),
                                  IM_COL32(10, 12, 20, 0), IM_COL32(10, 12, 20, 0), IM_COL32(10, 12, 20, 235));
    draw->AddLine(ImVec2(x0, bottom), ImVec2(W, bottom), colours::accent_bar, 2 * s);
    // The large title starts 98 above the bottom edge, so at 110 it still has 12 above it; a
    // shorter strip would push it towards the window's top.
    if (bottom >= 110 * s) {
        // The title and subtitle keep their places above the strip's bottom edge.
        ImGui::SetCursorPos(ImVec2(x0 + 30 * s, bottom - 98 * s));
        ImGui::PushFont(g_state.font_bold, 40 * s);
        ImGui::TextUnformatted("Zarvel Brimlet");
        ImGui::PopFont();
        ImGui::SetCursorPos(ImVec2(x0 + 30 * s, bottom - 46 * s));
        ImGui::PushFont(g_state.font_subtitle, 16.5f * s);
        ImGui::TextColored(colours::accent, "%s", banner_subtitle(g_state.mode));
        ImGui::PopFont();
        return;
    }
    // A slim strip: a smaller title, the subtitle beside it where it fits.
    ImGui::PushFont(g_state.font_bold, 28 * s);
    // CalcTextSize and GetFontSize use the font pushed last, so both must come before the PopFont.
    float title_width = ImGui::CalcTextSize("Zarvel Brimlet").x;
    ImGui::SetCursorPos(ImVec2(x0 + 30 * s, (bottom - ImGui::GetFontSize()) / 2));
    ImGui::TextUnformatted("Zarvel Brimlet");
    ImGui::PopFont();
    ImGui::PushFont(g_state.font_subtitle, 16.5f * s);
    const char* subtitle = banner_subtitle(g_state.mode);
    float subtitle_x = x0 + 30 * s + title_width + 24 * s;
    // The subtitle must end 30 before the right edge at scale 1, else it is left out whole.
    if (subtitle_x + ImGui::CalcTextSize(subtitle).x <= W - 30 * s) {
        ImGui::SetCursorPos(ImVec2(subtitle_x, (bottom - ImGui::GetFontSize()) / 2 + 4 * s));
        ImGui::TextColored(colours::accent, "%s", subtitle);
    }
    ImGui::PopFont();
}

void draw_page(float available_width) {
    switch (g_state.page) {
    case Page::play:
        if (g_state.mode == Launcher)
            draw_play_page(available_width);
        else
            draw_install_page(available_width);
        break;
    case Page::graphics: draw_graphics_page(available_width); break;
    case Page::game: draw_game_page(available_width); break;
    case Page::mods: draw_mods_page(available_width); break;
    case Page::controls: draw_controls_page(available_width); break;
    case Page::about: draw_about_page(available_width); break;
    case Page::update: draw_update_page(available_width); break;
    }
}

}  // namespace

void draw_ui(float W, float H) {
    const float s = g_state.ui_scale;
    // Stored before anything is drawn, so code drawn later in the frame reads this frame's size.
    g_state.window_width = W;
    g_state.window_height = H;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos, ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(viewport->Size, ImGuiCond_Always);
    // Without padding the page area starts at the window's corner. Begin has taken the value by
    // the time it is popped, so the windows inside keep their usual padding.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##root", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar();
    ImDrawList* draw = ImGui::GetWindowDrawList();

    // The sidebar comes first because it may change the page, and the scroll reset and page below
    // must see the new one.
    draw_sidebar(draw, s, H);
    float x0 = 220 * s + 1;
    draw_banner(draw, s, x0, W, H);

    float bw = W - x0;
    follow_the_road();
    PageArea area = page_area(H, s);
    ImGui::SetCursorPos(ImVec2(x0 + 30 * s, area.top));
    // Flattened: the D-pad and arrows move between the page, the sidebar
    // and the footer as if they were one window.
    page_scroll_before((int)g_state.page);
    ImGui::BeginChild("page", ImVec2(bw - 60 * s, area.height), ImGuiChildFlags_NavFlattened);
    // Under the finder the page could not be used anyway: it is not drawn.
    if (!finder_open()) {
        focus_first_control_of_the_page();
        draw_page(ImGui::GetContentRegionAvail().x);
        // Has to run inside the child and after its items, since it reads that window's scroll
        // range and focus.
        page_scroll_after();
    }
    // Outside the condition: BeginChild needs its EndChild even when the page was not drawn.
    ImGui::EndChild();

    draw_footer(x0, W, H);
    draw_finder(W, H);
    draw_questions();
    // Comes after all the drawing, so a page change made by the page, footer, finder or questions
    // is caught in the same frame.
    hold_over_at_changes();
    ImGui::End();
}
