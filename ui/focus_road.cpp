#include "ui/focus_road.h"

#include "imgui.h"
#include "imgui_internal.h"
#include "state/folder_status.h"
#include "state/launcher_state.h"

namespace {

// The root window takes Dear ImGui's own first focus as it appears: the
// road's first step is asked for once that has happened.
const int first_step_frame = 3;

struct Road {
    FocusStep asked = FocusStep::none;
    int frames_seen = 0;
    bool show_frame = false;  // show the focus frame with it (the player drives by controller or keyboard)
    int32_t last_state = Idle;
    bool disc_was_checking = false;
    bool started = false;  // the first step was given
};

Road& road() {
    static Road instance;
    return instance;
}

bool chosen_disc_blocks() {
    return !g_state.disc_image_path.empty() && g_state.disc_check.path == g_state.disc_image_path &&
           blocks_build(g_state.disc_check);
}

// The next step after a choice of that kind (a disc: once its verdict is
// known): another disc when the build cannot use it, else what the page
// still lacks, else the build.
FocusStep step_after_choice(FinderKind kind) {
    if (kind == FinderKind::save_location || kind == FinderKind::saves_zip)
        return FocusStep::none;  // the saves section's own step follows
    if (kind == FinderKind::disc && chosen_disc_blocks())
        return FocusStep::select_disc;
    // An image whose last build failed: A must not build from it again (its
    // check may end after the failure, under a loaded machine long after).
    if (kind == FinderKind::disc && last_build_failed_from(g_state.disc_image_path))
        return FocusStep::select_disc;
    if (g_state.mode == SwitchInstaller && kind != FinderKind::sd_folder && g_state.sd_root.empty())
        return FocusStep::sd_card;
    if (g_state.mode == AndroidInstaller && !g_state.accept_android_license)
        return FocusStep::licence;
    return FocusStep::main_button;
}

}  // namespace

void ask_focus(FocusStep step) {
    road().asked = step;
    // A mouse click hides the focus frame: the mouse drives, and the focus
    // moves only where nobody sees it.
    road().show_frame = ImGui::GetCurrentContext() && GImGui->NavCursorVisible;
}

void focus_if_asked(FocusStep step) {
    Road& r = road();
    if (r.asked != step || step == FocusStep::none)
        return;
    r.asked = FocusStep::none;
    ImGuiID id = ImGui::GetItemID();
    if (id == 0)
        return;
    ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
    ImGui::ScrollToItem();
    if (r.show_frame)
        ImGui::SetNavCursorVisible(true);
}

void follow_the_road() {
    Road& r = road();
    int32_t state = g_state.setup_state.load();
    if (r.frames_seen < first_step_frame && ++r.frames_seen == first_step_frame) {
        r.started = true;
        r.last_state = state;
        if (!g_state.game_built && g_state.disc_image_path.empty() && state == Idle) {
            ImGui::SetNavCursorVisible(true);
            ask_focus(FocusStep::select_disc);
            r.show_frame = true;
        }
        return;
    }
    if (!r.started)
        return;
    // A build that ended with the game built: PLAY is next.
    if (r.last_state == Running && state == Succeeded && g_state.game_built && g_state.mode == Launcher)
        ask_focus(FocusStep::main_button);
    // A first build that failed: another disc is the next step.
    if (r.last_state == Running && (state == Failed || state == Stopped) && !g_state.game_built &&
        g_state.mode == Launcher)
        ask_focus(FocusStep::select_disc);
    r.last_state = state;
    // The chosen image's look or hash ended: the build if it may start, else another disc.
    bool checking = g_state.disc_check.status == DiscStatus::checking;
    if (r.disc_was_checking && !checking && state != Running)
        ask_focus(step_after_choice(FinderKind::disc));
    r.disc_was_checking = checking;
}

void ask_focus_after_choice(FinderKind kind) {
    // A disc still being looked at: the focus goes where its verdict leads
    // once it is known (follow_the_road), never to a build it may refuse.
    if (kind == FinderKind::disc && g_state.disc_check.status == DiscStatus::checking) {
        road().disc_was_checking = true;
        return;
    }
    ask_focus(step_after_choice(kind));
}

bool pressed_by_navigation() {
    ImGuiContext& g = *GImGui;
    return g.NavActivatePressedId != 0 && g.NavActivatePressedId == g.LastItemData.ID;
}

void reset_focus_road() { road() = Road(); }
