/*
 * Builds the launcher's look in an ImGui style: the library's dark palette goes in first, then the
 * table's colours and two byte-valued ones replace single slots, so a slot named in neither keeps
 * the dark palette's value. Sizes are written for a scale of 1 and multiplied together at the end.
 */
#include "ui/theme.h"

#include "imgui.h"

namespace {

struct ColourSlot {
    ImGuiCol slot;
    ImVec4 colour;
};

// Alpha 0 lets the window background show through child areas and scrollbar tracks.
const ColourSlot theme_colours[] = {
    {ImGuiCol_Text, {0.90f, 0.92f, 0.96f, 1.00f}},
    {ImGuiCol_TextDisabled, {0.58f, 0.62f, 0.72f, 1.00f}},
    {ImGuiCol_ChildBg, {0, 0, 0, 0}},
    {ImGuiCol_PopupBg, {0.09f, 0.11f, 0.17f, 1.00f}},
    {ImGuiCol_FrameBg, {0.15f, 0.18f, 0.28f, 1.00f}},
    {ImGuiCol_FrameBgHovered, {0.20f, 0.24f, 0.36f, 1.00f}},
    {ImGuiCol_FrameBgActive, {0.24f, 0.28f, 0.42f, 1.00f}},
    {ImGuiCol_ScrollbarBg, {0, 0, 0, 0}},
    {ImGuiCol_CheckMark, {0.95f, 0.75f, 0.24f, 1.00f}},
    {ImGuiCol_SliderGrab, {0.95f, 0.75f, 0.24f, 1.00f}},
    {ImGuiCol_SliderGrabActive, {1.00f, 0.82f, 0.35f, 1.00f}},
    {ImGuiCol_Button, {0.15f, 0.18f, 0.28f, 1.00f}},
    {ImGuiCol_ButtonHovered, {0.21f, 0.25f, 0.38f, 1.00f}},
    {ImGuiCol_ButtonActive, {0.26f, 0.30f, 0.45f, 1.00f}},
    {ImGuiCol_Header, {0.18f, 0.21f, 0.32f, 1.00f}},
    {ImGuiCol_HeaderHovered, {0.22f, 0.26f, 0.38f, 1.00f}},
    {ImGuiCol_HeaderActive, {0.26f, 0.30f, 0.44f, 1.00f}},
    {ImGuiCol_PlotHistogram, {0.95f, 0.75f, 0.24f, 1.00f}},
    // The focus frame of keyboard and controller navigation, in the accent.
    {ImGuiCol_NavCursor, {0.95f, 0.75f, 0.24f, 1.00f}},
};

}  // namespace

void apply_theme(ImGuiStyle& style, float ui_scale) {
    ImGui::StyleColorsDark(&style);
    style.FontSizeBase = 20.0f * ui_scale;
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.ChildBorderSize = 0;
    style.FramePadding = ImVec2(10, 7);
    style.FrameRounding = 3;
    style.ItemSpacing = ImVec2(10, 10);
    style.ScrollbarRounding = 3;
    style.GrabRounding = 3;
    for (const ColourSlot& entry : theme_colours)
        style.Colors[entry.slot] = entry.colour;
    // The two 8-bit colours go through the library's own conversion.
    style.Colors[ImGuiCol_WindowBg] = ImGui::ColorConvertU32ToFloat4(IM_COL32(20, 24, 36, 255));
    style.Colors[ImGuiCol_Separator] = ImGui::ColorConvertU32ToFloat4(IM_COL32(48, 56, 82, 255));
    // Has to come last, because it multiplies the sizes already set and rounds down: at 1.5 the
    // padding (10, 7) becomes (15, 10). It leaves FontSizeBase alone, so that one is scaled by
    // hand above.
    style.ScaleAllSizes(ui_scale);
}
