// XInput under Wine: the library loads, no controller is connected, a
// controller wait then finds nothing however often it polls, and the
// controller navigation stays off without a pad.
#include <gtest/gtest.h>

#include "config/input_capture.h"
#include "core/launcher_state.h"
#include "imgui.h"
#include "ui/pad_navigation.h"

TEST(XInput, LoadsAndReportsNoControllers) {
    PadReading reading;
    reading.word = 0xDEADBEEF;
    for (int index = 0; index < 4; ++index)
        EXPECT_FALSE(xinput_read_pad(index, &reading));
    EXPECT_TRUE(xinput_loaded());
    EXPECT_EQ(reading.word, 0xDEADBEEFu);
}

TEST(XInput, ControllerWaitFindsNothingWithoutPads) {
    PadReader previous = set_pad_reader(xinput_read_pad);
    g_state.capture_row = -1;
    start_capture(3, true, 0.0);
    EXPECT_EQ(g_state.capture_row, 3);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(poll_pads(false), "");
    cancel_capture();
    EXPECT_EQ(g_state.capture_row, -1);
    set_pad_reader(previous);
}

TEST(XInput, NavigationWithoutPadsQueuesNothing) {
    PadReader previous = set_pad_reader(xinput_read_pad);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(100, 100);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
    reset_pad_navigation();
    for (int frame = 0; frame < 3; ++frame) {
        feed_pad_navigation(frame * 2.0, true);  // past the one-second wait for empty slots each time
        ImGui::NewFrame();
        EXPECT_FALSE(io.BackendFlags & ImGuiBackendFlags_HasGamepad);
        EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));
        EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadDpadDown));
        ImGui::EndFrame();
    }
    ImGui::DestroyContext();
    set_pad_reader(previous);
}
