// The controllers' own thread, as the frame loop drives it: SDL comes up off
// the UI thread, the test knob's pad plays its script, the port's mappings
// file is taken or refused, and no pad stays open while the game runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "base/paths.h"
#include "pads/controllers.h"
#include "state/launcher_state.h"
#include "tests/helpers/test_folder.h"

namespace {

// The knob's path, as the launcher reads it on either system.
void set_script_path(const std::filesystem::path& path) {
#ifdef _WIN32
    _putenv_s("ZB_TEST_PAD_SCRIPT", path.string().c_str());
#else
    setenv("ZB_TEST_PAD_SCRIPT", path.c_str(), 1);
#endif
}

void clear_script_path() {
#ifdef _WIN32
    _putenv_s("ZB_TEST_PAD_SCRIPT", "");
#else
    unsetenv("ZB_TEST_PAD_SCRIPT");
#endif
}

struct ControllersThread : testing::Test {
    std::filesystem::path root;
    int32_t frame = 0;
    bool game_running = false;

    void SetUp() override {
        root = fresh_test_folder("zb controllers");
        set_port_folder(root.wstring());
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        g_state.log.lines.clear();
    }
    void TearDown() override {
        stop_controllers();
        clear_script_path();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream((root / name).string(), std::ios::binary) << text;
    }
    // One frame of the loop: what the thread has seen becomes this frame's view.
    void next_frame() {
        controllers_before_frame(frame, game_running);
        wait_for_controller_frame(frame, 20);  // the thread has been through it (or is not running)
        ++frame;
    }
    // Frames until `done` holds; a loaded machine gets 20 s.
    template <typename Done>
    bool frames_until(Done done) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            next_frame();
        }
        return true;
    }
    std::string log_text() {
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        std::string text;
        for (const std::string& line : g_state.log.lines)
            text += line + "\n";
        return text;
    }
    static bool holds_a() {
        PadReading reading;
        return read_controller(0, &reading) && (reading.word & 0x1000) != 0;
    }
};

}  // namespace

TEST_F(ControllersThread, NoPadIsOpenWhileTheGameRunsAndTheTestPadComesBackAfter) {
    // "a" is held from frame 0 on; the script's pad is the only controller.
    write("script.txt", "0 a\n");
    set_script_path(root / "script.txt");
    start_controllers();
    ASSERT_TRUE(frames_until([] { return holds_a(); })) << "the test pad never held a";
    EXPECT_EQ(controller_names(), std::vector<std::string>{"Test Controller"});

    game_running = true;
    ASSERT_TRUE(frames_until([] { return controller_names().empty(); })) << "a pad stayed open under the game";
    for (int i = 0; i < 20; ++i) {
        next_frame();
        EXPECT_FALSE(holds_a());
    }

    game_running = false;
    ASSERT_TRUE(frames_until([] { return holds_a(); })) << "the test pad did not come back after the game";
    EXPECT_EQ(controller_names(), std::vector<std::string>{"Test Controller"});
}

TEST_F(ControllersThread, APressShorterThanAFrameStillCountsInTheNextFrame) {
    // Pressed at frame 40 and let go at 41: the thread may see both steps
    // between two frames of the UI, which must still see the press once.
    write("script.txt", "40 b\n41\n");
    set_script_path(root / "script.txt");
    start_controllers();
    ASSERT_TRUE(frames_until([] { return !controller_names().empty(); }));
    int frames_with_b = 0;
    for (int i = 0; i < 120; ++i) {
        controllers_before_frame(frame, false);
        EXPECT_TRUE(wait_for_controller_frame(frame, 20)) << "frame " << frame;
        frame += 1 + (i % 2);  // the UI runs ahead of the script at times
        PadReading reading;
        if (read_controller(0, &reading) && (reading.word & 0x2000))
            ++frames_with_b;
    }
    EXPECT_GE(frames_with_b, 1);
    EXPECT_LE(frames_with_b, 3);
}

TEST_F(ControllersThread, TheMappingsFileIsTakenOrRefusedWithALineInTheLog) {
    const struct {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"a small file", "# nothing for this system\n", "gamecontrollerdb.txt: 0 controller mappings for this system taken in."},
        {"over 4 MiB", std::string((4u << 20) + 1, '#'),
         "gamecontrollerdb.txt is larger than 4 MiB: its controller mappings are not used."},
    };
    for (const auto& c : cases) {
        SetUp();
        write("gamecontrollerdb.txt", c.text);
        start_controllers();
        std::string line = c.line;
        EXPECT_TRUE(frames_until([&] { return log_text().find(line) != std::string::npos; }))
            << c.name << ": " << log_text();
        stop_controllers();
    }
}

TEST_F(ControllersThread, AScriptThatNamesAFolderGivesNoPad) {
    std::filesystem::create_directories(root / "a folder.txt");
    set_script_path(root / "a folder.txt");
    testing::internal::CaptureStderr();
    start_controllers();
    for (int i = 0; i < 60; ++i)
        next_frame();
    stop_controllers();
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("cannot read the file; no test controller"), std::string::npos) << told;
    EXPECT_TRUE(controller_names().empty());
}
