// The end of an apply run as the frame loop sees it, and the download's
// early failures that need no network.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/launcher_state.h"
#include "update/download_apply.h"

namespace {

// Exercises finish_update and run_download with no real child process and no network. Each test
// puts g_state into a chosen condition, makes the call, then reads back update_state, the message
// and the files below a temporary root. A finished run in state 2 moves to 3 on exit code 0 and to
// 4 on a failure. Because g_state is shared by the whole process, SetUp resets what the tests
// depend on.
struct UpdatePort : testing::Test {
    std::filesystem::path root;
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("zb update " + std::to_string(rand()));
        std::filesystem::create_directories(root);
        g_state.root_dir = root.wstring();
        g_state.mode = Launcher;
        g_state.update_state = 0;
        g_state.update_message.clear();
        g_state.apply_process.handle = nullptr;
        g_state.apply_process.finished = true;
        g_state.apply_process.exit_code = 0;
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        g_state.latest_version = "v1.5.0";
    }
    void TearDown() override {
        // The handle points at a plain int, so it must not remain for later code to take as a
        // process.
        g_state.apply_process.handle = nullptr;
        g_state.update_state = 0;
        {
            // The inner block releases the mutex before the folder is deleted.
            std::lock_guard<std::mutex> lock(g_state.release_mutex);
            g_state.latest_version.clear();
        }
        std::filesystem::remove_all(root);
    }
    // The apply run as the waiter leaves it.
    void apply_ended(uint32_t exit_code, bool finished = true) {
        // Static, so the address is still valid when finish_update runs after this function has
        // returned.
        static int fake_handle;
        g_state.apply_process.handle = &fake_handle;
        g_state.apply_process.exit_code = exit_code;
        g_state.apply_process.finished = finished;
        g_state.update_state = 2;
    }
    std::filesystem::path marker() const { return root / "build" / "launcher" / "rebuild_after_update"; }
    std::string read(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST_F(UpdatePort, SuccessInPcModeLeavesTheMarker) {
    apply_ended(0);
    finish_update();
    EXPECT_EQ(g_state.update_state.load(), 3);
    // The marker holds the latest_version set in SetUp, followed by a line feed.
    EXPECT_EQ(read(marker()), "v1.5.0\n");
}

TEST_F(UpdatePort, SuccessInAnInstallerLeavesNoMarker) {
    g_state.mode = SwitchInstaller;
    apply_ended(0);
    finish_update();
    EXPECT_EQ(g_state.update_state.load(), 3);
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

TEST_F(UpdatePort, FailureNamesTheNewestNonEmptyLine) {
    {
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        // The two empty strings at the end make the search step back to the second of the four
        // lines.
        g_state.log.lines = {"Unpacking the update...", "The download is not a release zip.", "", ""};
    }
    apply_ended(1);
    finish_update();
    EXPECT_EQ(g_state.update_state.load(), 4);
    EXPECT_EQ(g_state.update_message, "Unpacking the update failed: The download is not a release zip.");
    EXPECT_FALSE(std::filesystem::exists(marker()));

    // With no line left to quote, the message ends without the colon.
    clear_log(g_state.log);
    apply_ended(5);
    finish_update();
    EXPECT_EQ(g_state.update_message, "Unpacking the update failed");
}

TEST_F(UpdatePort, OnlyAFinishedRunInStateTwoCounts) {
    apply_ended(0, /*finished=*/false);
    finish_update();
    EXPECT_EQ(g_state.update_state.load(), 2);
    // A finished run while the next download is still in state 1 is not looked at.
    apply_ended(1);
    // Replaces the 2 that apply_ended has just set; in state 2 this exit code would lead to 4.
    g_state.update_state = 1;
    finish_update();
    EXPECT_EQ(g_state.update_state.load(), 1);
}

TEST_F(UpdatePort, AddressesThatNeverReachTheNetwork) {
    struct Case {
        const char* url;
        const char* message;
    };
    // The third address has the right scheme but no host, so it gets the general failure and not
    // the insecure-address message.
    const Case cases[] = {
        {"http://localhost/ZarvelBrimlet-PC-Setup-v1.5.0.zip", insecure_address_message},
        {"ftp://h/ZarvelBrimlet-PC-Setup-v1.5.0.zip", insecure_address_message},
        {"https://:99/x.zip", download_failed_message},
        // This build has no HTTPS client: the same outcome as no network.
        {"https://localhost/ZarvelBrimlet-PC-Setup-v1.5.0.zip", download_failed_message},
    };
    for (const Case& c : cases) {
        // Set again on each pass, or the 4 left by the previous address would satisfy the check by
        // itself.
        g_state.update_state = 1;
        run_download(DownloadJob{c.url, -1, ""});
        EXPECT_EQ(g_state.update_state.load(), 4) << c.url;
        EXPECT_EQ(g_state.update_message, c.message) << c.url;
        EXPECT_FALSE(std::filesystem::exists(root / "build" / "update" / "update.zip")) << c.url;
    }
}
