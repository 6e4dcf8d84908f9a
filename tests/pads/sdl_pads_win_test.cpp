// SDL's controllers under Wine with no pads: SDL starts, finds nothing, a
// controller wait finds nothing however often it polls, and the controller
// navigation stays off.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include "imgui.h"
#include "pads/sdl_pads.h"
#include "state/launcher_state.h"
#include "ui/input_capture.h"
#include "ui/pad_navigation.h"

TEST(SdlPadsUnderWine, StartsAndFindsNoControllers) {
    std::string problem;
    ASSERT_TRUE(open_pads(&problem)) << problem;
    PadReading reading;
    reading.word = 0xDEADBEEF;
    for (int frame = 0; frame < 20; ++frame) {
        update_pads();
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_FALSE(sdl_read_pad(slot, &reading));
    }
    EXPECT_EQ(reading.word, 0xDEADBEEFu);
    EXPECT_TRUE(connected_pad_names().empty());

    PadReader previous = set_pad_reader(sdl_read_pad);
    g_state.capture_row = -1;
    start_capture(3, true, 0.0);
    EXPECT_EQ(g_state.capture_row, 3);
    for (int i = 0; i < 200; ++i) {
        update_pads();
        EXPECT_EQ(poll_pads(false), "");
    }
    cancel_capture();

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini in the working folder
    io.DisplaySize = ImVec2(100, 100);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
    reset_pad_navigation();
    for (int frame = 0; frame < 3; ++frame) {
        update_pads();
        feed_pad_navigation(frame * 2.0, true);  // past the one-second wait for empty slots each time
        ImGui::NewFrame();
        EXPECT_FALSE(io.BackendFlags & ImGuiBackendFlags_HasGamepad);
        EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));
        EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadDpadDown));
        ImGui::EndFrame();
    }
    ImGui::DestroyContext();
    set_pad_reader(previous);
    close_pads();
}

// The Windows SDL carries its DirectInput driver, and with it SDL's built-in
// DirectInput mappings: an 8BitDo pad in DirectInput mode is known.
TEST(SdlPadsUnderWine, TheBuiltInMappingsKnowDirectInputPads) {
    std::string problem;
    ASSERT_TRUE(open_pads(&problem)) << problem;
    // A pad's GUID carries its name's CRC in bytes 2-3 (the database line
    // 03000000c82d00000160000000000000 names it, crc:769e): as a real pad reports it.
    const struct {
        const char* guid;
        const char* name;
    } pads[] = {
        {"03009e76c82d00000160000000000000", "8BitDo SN30 Pro"},
        {"03000000260900008888000000000000", "Cyber Gadget GameCube Controller"},
    };
    for (const auto& pad : pads) {
        char* mapping = SDL_GetGamepadMappingForGUID(SDL_StringToGUID(pad.guid));
        ASSERT_NE(mapping, nullptr) << pad.guid << ": " << SDL_GetError();
        EXPECT_NE(std::string(mapping).find(pad.name), std::string::npos) << mapping;
        SDL_free(mapping);
    }
    close_pads();
}
