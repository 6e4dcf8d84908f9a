/*
 * Draws the footer and starts or stops what its buttons stand for. On every frame draw_footer
 * copies the launcher's state into one FooterFacts, and the status line, the main button and the
 * "Build anyway" offer are all worked out from that copy, so they agree with each other within a
 * frame. Those deciding functions read nothing but the facts and can be called without drawing.
 * Only the button presses at the end act on the program.
 */
#include "ui/footer.h"

#include "imgui.h"
#include "imgui_internal.h"
#include "process/setup_commands.h"
#include "state/game_launch.h"
#include "state/setup_run.h"
#include "ui/focus_road.h"
#include "ui/outside_windows.h"
#include "ui/questions.h"
#include "ui/shell_actions.h"
#include "ui/widgets.h"

namespace {

// Shared by the width calculation and the button itself, so that the space reserved fits the text
// drawn.
const char* const build_anyway_label = "Build anyway";

void start_build() {
    if (g_state.mode == Launcher)
        start_pc_setup(g_state.disc_image_path);
    else
        start_setup();
}

}  // namespace

// Takes the snapshot the other functions decide from. setup_state is loaded once here, so a change
// in the middle of a frame cannot split the status line from the buttons. Needs a live ImGui
// context for the clock.
FooterFacts footer_facts_from_state() {
    FooterFacts f;
    f.mode = g_state.mode;
    f.setup_state = g_state.setup_state.load();
    f.status_text = g_state.status_text;
    f.game_built = g_state.game_built;
    f.disc_in_baserom = g_state.disc_in_baserom;
    f.setup_script_present = g_state.setup_script_present;
    f.disc_chosen = !g_state.disc_image_path.empty();
    const DiscCheck& check = g_state.disc_check;
    // A check result counts only for the disc picked now. After another image is chosen, a result
    // still carrying the old path leaves both disc strings empty.
    bool current = f.disc_chosen && check.path == g_state.disc_image_path;
    f.disc_problem = current && blocks_build(check) ? check.line : std::string();
    f.disc_checking = current && check.status == DiscStatus::checking ? check.line : std::string();
    f.use_own_icon = g_state.use_own_icon;
    f.icon_chosen = !g_state.icon_path.empty();
    f.home_icon = g_state.home_icon;
    f.keys_chosen = !g_state.prod_keys_path.empty();
    f.license_accepted = g_state.accept_android_license;
    f.game_running = game_is_running();
    f.setup_running = setup_is_running();
    f.update_in_progress = update_in_progress();
    f.on_build_page = g_state.page == Page::play;
    f.outside_note = outside_window_note(ImGui::GetTime());
    if (g_state.mode == AndroidInstaller)
        f.phone_note = phone_footer_note(g_state.phone_check, g_state.install_on_phone);
    return f;
}

// Reports one gap at a time, in a fixed order. An Android build with its own picture ticked but
// not picked, and the licence not accepted, asks for the picture first. main_button relies on the
// empty string meaning that no choice is missing.
std::string installer_validation(const FooterFacts& f) {
    if (!f.setup_script_present)
        return "setup\\setup.ps1 is missing: unpack the whole zip again.";
    if (!f.disc_chosen)
        return "Select your disc image.";
    if (f.use_own_icon && !f.icon_chosen)
        return "Pick your icon picture (or untick \"Use my own picture\").";
    if (f.mode == SwitchInstaller && f.home_icon && !f.keys_chosen)
        return "Pick your prod.keys (or untick the HOME-screen icon).";
    if (f.mode == AndroidInstaller && !f.license_accepted)
        return "Accept the Android SDK License to continue.";
    return "";
}

// The first case that applies wins, so the order is the priority: passing notes and updates hide
// everything else, and a running game hides the result of a build.
StatusLine footer_status(const FooterFacts& f) {
    if (!f.outside_note.empty())
        return {f.outside_note, LineColour::muted};
    if (f.update_in_progress)
        return {"Updating: building and playing wait until it ends.", LineColour::muted};
    // This branch returns on every path. An installer gets past it only once a build has left the
    // idle state or set a status text.
    if (f.mode != Launcher && f.status_text.empty() && f.setup_state == Idle) {
        std::string missing = installer_validation(f);
        if (!missing.empty())
            return {missing, LineColour::muted};
        if (!f.disc_checking.empty())
            return {f.disc_checking, LineColour::muted};
        if (!f.disc_problem.empty())
            return {f.disc_problem, LineColour::error};
        // Still ready: main_button does not look at the phone note, so a missing phone colours the
        // line but does not hold back the build.
        if (!f.phone_note.empty())
            return {"\xE2\x9C\x93 Ready to build (" + f.phone_note + ")", LineColour::muted};
        return {"\xE2\x9C\x93 Ready to build", LineColour::ok};
    }
    if (f.game_running)
        return {"\xE2\x97\x8F Running", LineColour::ok};
    // A failed build's line points at its messages, which only its page shows.
    if (f.setup_state == Failed && !f.status_text.empty() && !f.on_build_page)
        return {f.mode == Launcher ? "The install failed: its messages are on the Play page."
                                   : "The build failed: its messages are on the Install page.",
                LineColour::error};
    if (!f.status_text.empty())
        return {f.status_text, f.setup_state == Failed ? LineColour::error
                               : f.setup_state == Stopped ? LineColour::muted
                                                          : LineColour::ok};
    if (f.game_built && f.disc_in_baserom)
        return {"\xE2\x9C\x93 Ready to play", LineColour::ok};
    if (f.game_built)
        return {"The disc image is missing from baserom\\", LineColour::error};
    if (!f.disc_checking.empty())
        return {f.disc_checking, LineColour::muted};
    if (!f.disc_problem.empty())
        return {f.disc_problem, LineColour::error};
    return {"Not installed yet", LineColour::muted};
}

// The label follows what can be done next, while `enabled` tells whether it can be done now. A
// built game whose disc image is gone therefore still shows PLAY, greyed out, next to the status
// line that names the missing image.
MainButton main_button(const FooterFacts& f) {
    if (f.mode != Launcher) {
        if (f.setup_state == Succeeded)
            return {"CLOSE", MainAction::close, true};
        return {"BUILD AND INSTALL", MainAction::build_and_install,
                !f.setup_running && f.setup_state != Running && !f.update_in_progress &&
                    installer_validation(f).empty() && f.disc_problem.empty() && f.disc_checking.empty()};
    }
    if (f.game_built)
        return {"PLAY", MainAction::play,
                !f.game_running && !f.setup_running && !f.update_in_progress && f.disc_in_baserom};
    // The launcher asks only for the setup script and a disc that passed its check; the icon, key
    // and licence choices belong to the installers.
    return {"INSTALL AND PLAY", MainAction::install_and_play,
            !f.setup_running && !f.update_in_progress && f.setup_script_present && f.disc_chosen &&
                f.disc_problem.empty() && f.disc_checking.empty()};
}

// Offered only where the disc problem is what disables the main button, so the two are never
// pressable together. The launcher case needs no test for a chosen disc, because the facts carry a
// problem only for one.
bool build_anyway_offered(const FooterFacts& f) {
    if (f.disc_problem.empty() || f.setup_running || f.setup_state == Running || f.update_in_progress)
        return false;
    if (f.mode == Launcher)
        return !f.game_built && f.setup_script_present;
    return f.setup_state != Succeeded && installer_validation(f).empty();
}

// Works from right to left. With width 1000, scale 1, a stop width of 80 and a main width of 190,
// the main button starts at 780, "Stop" at 690, and the status line ends at 680.
FooterLayout footer_layout(float width, float scale, float stop_width, float main_width) {
    FooterLayout layout;
    layout.main_width = main_width;
    layout.main_x = width - 30 * scale - main_width;
    layout.stop_width = stop_width;
    layout.stop_x = layout.main_x - 10 * scale - stop_width;
    layout.status_right = layout.stop_x - 10 * scale;
    return layout;
}

// The status line, cut with an ellipsis where it would run under "Stop"; the
// whole text shows in a tooltip then.
static void draw_status_line(const StatusLine& line, float right) {
    const ImVec4& colour = line.colour == LineColour::ok      ? colours::ok
                           : line.colour == LineColour::error ? colours::error
                                                              : colours::muted;
    // The room is measured from the cursor, so the caller must place the cursor at the start of
    // the text first.
    text_in_width(line.text, right - ImGui::GetWindowPos().x - ImGui::GetCursorPosX(), colour);
}

void draw_footer(float x0, float width, float height) {
    const float s = g_state.ui_scale;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float top = height - 64 * s;
    draw->AddLine(ImVec2(x0, top), ImVec2(width, top), colours::divider, 1.0f);

    FooterFacts facts = footer_facts_from_state();
    MainButton button = main_button(facts);
    FooterLayout layout = footer_layout(width, s, big_button_width("Stop", 80 * s), big_button_width(button.label, 190 * s));
    bool anyway = build_anyway_offered(facts);
    float anyway_width = anyway ? big_button_width(build_anyway_label, 120 * s) : 0;
    // "Build anyway" goes between the status line and "Stop", with gaps of 10 on both sides. With
    // "Stop" at 690 and a width of 120, it starts at 560 and the text ends at 550.
    float status_right = anyway ? layout.stop_x - 20 * s - anyway_width : layout.status_right;

    ImGui::SetCursorPos(ImVec2(x0 + 30 * s, top + (64 * s - ImGui::GetFontSize()) / 2));
    draw_status_line(footer_status(facts), status_right);
    if (anyway) {
        // 11 above and below a button 42 high centres it in the strip of 64.
        ImGui::SetCursorPos(ImVec2(layout.stop_x - 10 * s - anyway_width, top + 11 * s));
        if (big_button(build_anyway_label, ImVec2(anyway_width, 42 * s), false, true))
            start_build();
    }

    ImGui::SetCursorPos(ImVec2(layout.stop_x, top + 11 * s));
    if (big_button("Stop", ImVec2(layout.stop_width, 42 * s), false, facts.game_running || facts.setup_running))
        stop_pressed();  // a build is stopped only after its question
    // The same gap as in footer_layout, which is what puts the main button at main_x without
    // setting the cursor again.
    ImGui::SameLine(0, 10 * s);

    // The press is kept and acted on later, because focus_if_asked must directly follow the item
    // it is meant for.
    bool main_pressed = big_button(button.label, ImVec2(layout.main_width, 42 * s), true, button.enabled);
    focus_if_asked(FocusStep::main_button);
    if (main_pressed) {
        switch (button.action) {
        case MainAction::close: post_quit(); break;
        case MainAction::build_and_install:
        case MainAction::install_and_play: start_build(); break;
        case MainAction::play: start_game(); break;
        }
    }
}
