/*
 * Lays one fixed, undecorated window over the whole given area.
 */
#include "ui/draw_ui.h"

#include "imgui.h"

void draw_ui(float width, float height) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##root", nullptr, flags);
    // ImGui wants End after each Begin, whatever Begin returned.
    ImGui::End();
}
