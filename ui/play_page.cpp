// Page 0 of the PC launcher: first-time disc choice, build progress, the
// ready check, the rebuild after an update, and four quick settings.
#include "ui/play_page.h"

#include <string>

#include "base/paths.h"
#include "base/platform.h"
#include "disc/disc_verdict.h"
#include "imgui.h"
#include "process/setup_commands.h"
#include "state/launcher_state.h"
#include "state/save_backups.h"
#include "state/setup_run.h"
#include "ui/disc_row.h"
#include "ui/page_shell.h"
#include "ui/setting_widgets.h"
#include "ui/saves_section.h"
#include "ui/settings_choices.h"
#include "ui/shell_actions.h"
#include "ui/widgets.h"

namespace {

// Written as UTF-8 bytes, the encoding ImGui takes for text.
const char* const check_mark = "\xE2\x9C\x93";  // U+2713
const char* const cross_mark = "\xE2\x9C\x97";  // U+2717

void check_line(bool good, const std::string& text) {
    ImGui::TextColored(good ? colours::ok : colours::error, "%s", good ? check_mark : cross_mark);
    ImGui::SameLine();
    ImGui::TextWrapped("%s", text.c_str());  // within the column: never under the quick settings
}

void first_time_block() {
    section_header("FIRST TIME");
    ImGui::TextWrapped("The game is built on this PC from your own disc image: Zarvel Brimlet (USA), K4WM2T. This takes "
                       "10-30 minutes once and downloads the build tools (about 300 MB).");
    ImGui::Spacing();
    disc_image_row(46);
    if (!g_state.setup_script_present)
        ImGui::TextColored(colours::error, "setup\\setup.ps1 is missing: unpack the whole zip again.");
}

// The path cut further (never below 20 characters) until its line fits the
// column beside its mark: a path is one long word that would wrap anywhere.
std::string path_that_fits(const char* before, const std::wstring& path, size_t limit, float room) {
    std::string line = before + shorten_path(path, limit);
    while (limit > 20 && ImGui::CalcTextSize(line.c_str()).x > room) {
        limit -= 2;
        line = before + shorten_path(path, limit);
    }
    return line;
}

void ready_check(float column) {
    if (path_exists(rebuild_marker_path())) {
        section_header("UPDATED");
        ImGui::TextColored(colours::accent, "The port was updated: build the game again from your disc image (a few minutes).");
        // Never drawn disabled: a click while busy or without a disc does nothing.
        if (ImGui::Button("Rebuild now") && g_state.disc_in_baserom && !launcher_busy() && !update_in_progress())
            rebuild_from_baserom();
        ImGui::Spacing();
    }
    section_header("READY CHECK");
    check_line(true, "Game built (build\\host-mingw\\zarvelbrimlet.exe)");
    if (g_state.disc_in_baserom) {
        const DiscCheck& check = g_state.baserom_check;
        bool checked = check.path == g_state.baserom_disc_path && check.status != DiscStatus::none;
        float room = column - ImGui::CalcTextSize(check_mark).x - ImGui::GetStyle().ItemSpacing.x;
        check_line(!checked || !blocks_build(check), path_that_fits("Disc image: ", g_state.baserom_disc_path, 40, room));
        if (checked) {
            ImGui::Indent();
            disc_check_line(check, g_state.baserom_disc_path, false);
            ImGui::Unindent();
        }
    } else
        check_line(false, "No disc image in baserom\\ (run the install again)");
    // Read with the folder's other facts, not in every frame.
    bool card_damaged = g_state.save_card_present && !card_size_is_sound(g_state.save_card_size);
    check_line(!card_damaged,
               g_state.save_card_present ? "Saves found (saves\\card_a.raw)" : "No saves yet (made when you first save)");
    damaged_card_row();
    check_line(!g_state.gpu_name.empty(), "Graphics card: " + (g_state.gpu_name.empty() ? std::string("unknown") : g_state.gpu_name));
    const GameSettings& settings = g_state.game_settings;
    int window = settings.fullscreen < 0 ? 0 : settings.fullscreen > 1 ? 1 : settings.fullscreen;
    check_line(true, std::string(screen_choices[screen_position(settings.screen)]) + "  \xC2\xB7  " +
                         window_choices[window] + "  \xC2\xB7  " + frame_rate_choices[frame_rate_position(settings)]);
}

// These edit the same game_settings fields as the Graphics page, under other ids (screen there is
// screen2).
void quick_settings(float width) {
    section_header("QUICK SETTINGS");
    ImGui::TextColored(colours::muted, "Screen");
    screen_selector("screen", width);
    ImGui::TextColored(colours::muted, "Window mode");
    window_selector("window", width);
    ImGui::TextColored(colours::muted, "Frame rate");
    frame_rate_selector("fr", width);
    ImGui::TextColored(colours::muted, "Frame counter");
    frame_counter_selector("fps", width);
}

}  // namespace

void draw_play_page(float available_width) {
    bool two_columns = page_has_two_columns(available_width, g_state.ui_scale);
    float column = two_columns ? (available_width - 40) / 2 : available_width;
    float left = ImGui::GetCursorPosX();
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);
    crash_notice_line();
    int32_t state = g_state.setup_state.load();
    bool ended_short = state == Failed || state == Stopped;
    if (ended_short && !g_state.game_built)  // not a dead end: another disc, then the build again
        progress_panel(column, "INSTALLING", [] { disc_image_row(32); });
    else if (state == Running || ended_short)
        progress_panel(column, "INSTALLING");
    else if (!g_state.game_built)
        first_time_block();
    else
        ready_check(column);
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    // At a fixed place: a long path or line on the left never pushes it.
    // A narrow page stacks the columns instead.
    if (two_columns)
        ImGui::SameLine(left + column + 40);
    else
        ImGui::Spacing();
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);
    quick_settings(column);
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
}
