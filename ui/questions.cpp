/*
 * Decides whether stopping or quitting needs a confirmation, and draws that confirmation as a
 * modal popup. The button handlers act at once when no build is running; otherwise they only store
 * a question in g_state. draw_questions, called each frame, opens, draws or closes the popup to
 * match that stored value, and carries out the answer.
 */
#include "ui/questions.h"

#include <algorithm>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "process/child_process.h"
#include "state/launcher_state.h"
#include "state/setup_run.h"
#include "ui/shell_actions.h"
#include "ui/widgets.h"

using Question = LauncherState::Question;

// During a build nothing is stopped here, only asked; otherwise the game process is ended without
// a question.
void stop_pressed() {
    if (setup_is_running()) {
        g_state.question = Question::stop_build;
        return;
    }
    terminate_child(g_state.game_process);
}

void quit_pressed() {
    if (setup_is_running())
        g_state.question = Question::quit_during_build;
    else
        post_quit();  // a running game keeps running
}

// True lets the caller go on closing; false means the close must be dropped for now, as the
// question will decide it.
bool close_asked() {
    if (!setup_is_running())
        return true;
    g_state.question = Question::quit_during_build;
    return false;
}

void draw_questions() {
    static const char* const id = "##question";
    if (g_state.question != Question::none && !setup_is_running())
        g_state.question = Question::none;  // the build ended meanwhile: nothing left to stop
    if (g_state.question == Question::none) {
        // The question can vanish without a button press, when the build ends, so a popup still
        // open is closed here.
        if (ImGui::IsPopupOpen(id))
            ImGui::ClosePopupToLevel(0, true);
        return;
    }
    const float s = g_state.ui_scale;
    if (!ImGui::IsPopupOpen(id))
        ImGui::OpenPopup(id);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // Height 0 lets the window fit its text; the 0.5 pivot above keeps it centred at any height.
    ImGui::SetNextWindowSize(ImVec2(520 * s, 0), ImGuiCond_Always);
    if (!ImGui::BeginPopupModal(id, nullptr,
                                ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings))
        return;
    bool quitting = g_state.question == Question::quit_during_build;
    std::string text = quitting ? quit_question_text(build_seconds()) : stop_question_text(build_seconds());
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    hint_text(quitting ? "Stopping loses the build's progress; keep the launcher open to let it finish."
                       : "Stopping loses the build's progress: the next build starts from the beginning.");
    ImGui::Spacing();
    // Drawn first, so it takes the popup's first focus: the safe choice.
    bool keep = ImGui::Button("Keep building", ImVec2(200 * s, 40 * s));
    // Only on the first frame, so the user can then move the focus to the other button.
    if (ImGui::IsWindowAppearing()) {
        ImGui::SetItemDefaultFocus();
        ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
    }
    ImGui::SameLine();
    const char* stop_label = quitting ? "Stop the build and quit" : "Stop the build";
    // At least as wide as its neighbour, growing for a longer label: at scale 1, a 230-pixel label
    // with padding 8 gives 246.
    float stop_width = std::max(200 * s, ImGui::CalcTextSize(stop_label).x + 2 * ImGui::GetStyle().FramePadding.x);
    bool stop = ImGui::Button(stop_label, ImVec2(stop_width, 40 * s));
    ImGuiContext& g = *GImGui;  // the gamepad's cancel key follows the pad's style
    // Escape and the pad's cancel key count as keeping the build; false ignores key repeat.
    keep |= ImGui::IsKeyPressed(ImGuiKey_Escape, false) || ImGui::IsKeyPressed(ImGuiKey_NavGamepadCancel, false);
    // Keeping wins if both answers come in one frame.
    if (stop && !keep) {
        stop_build();
        if (quitting)
            post_quit();
    }
    if (keep || stop) {
        // Cleared together with the popup, or the next frame would open it again.
        g_state.question = Question::none;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
