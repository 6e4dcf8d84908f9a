// The end of an apply run as the frame loop sees it, and the download's
// early failures that need no network.
#include <gtest/gtest.h>

#include "base/paths.h"
#include "tests/helpers/test_folder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "state/launcher_state.h"
#include "tests/helpers/zip_fixture.h"
#include "update/apply_script.h"
#include "update/download_apply.h"
#include "update/download_failures.h"
#include "update/https_address.h"

namespace {

struct UpdatePort : testing::Test {
    std::filesystem::path root;
    void SetUp() override {
        root = fresh_test_folder("zb update");
        std::filesystem::create_directories(root);
        set_port_folder(root.wstring());
        g_state.mode = Launcher;
        g_state.update_state = UpdateState::idle;
        g_state.update_message.clear();
        g_state.download_cancel = 0;
        reset_update_gate();
        g_state.apply_process.handle = nullptr;
        g_state.apply_process.finished = true;
        g_state.apply_process.exit_code = 0;
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        g_state.latest_version = "v1.5.0";
    }
    void TearDown() override {
        g_state.apply_process.handle = nullptr;
        g_state.update_state = UpdateState::idle;
        {
            std::lock_guard<std::mutex> lock(g_state.release_mutex);
            g_state.latest_version.clear();
        }
        std::filesystem::remove_all(root);
    }
    // The apply run as the waiter leaves it.
    void apply_ended(uint32_t exit_code, bool finished = true) {
        static int fake_handle;
        g_state.apply_process.handle = &fake_handle;
        g_state.apply_process.exit_code = exit_code;
        g_state.apply_process.finished = finished;
        g_state.update_state = UpdateState::applying;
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
    EXPECT_EQ(g_state.update_state.load(), UpdateState::applied);
    EXPECT_EQ(read(marker()), "v1.5.0\n");
}

TEST_F(UpdatePort, SuccessInAnInstallerLeavesNoMarker) {
    g_state.mode = SwitchInstaller;
    apply_ended(0);
    finish_update();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::applied);
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

TEST_F(UpdatePort, FailureNamesTheNewestNonEmptyLine) {
    {
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        g_state.log.lines = {"Unpacking the update...", "The download is not a release zip.", "", ""};
    }
    apply_ended(1);
    finish_update();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, "Unpacking the update failed: The download is not a release zip.");
    EXPECT_FALSE(std::filesystem::exists(marker()));

    clear_log(g_state.log);
    apply_ended(5);
    finish_update();
    EXPECT_EQ(g_state.update_message, "Unpacking the update failed");
}

TEST_F(UpdatePort, OnlyAFinishedRunInStateTwoCounts) {
    apply_ended(0, /*finished=*/false);
    finish_update();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::applying);
    // A finished run while the next download is still in state 1 is not looked at.
    apply_ended(1);
    g_state.update_state = UpdateState::downloading;
    finish_update();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::downloading);
}

TEST_F(UpdatePort, AddressesThatNeverReachTheNetwork) {
    struct Case {
        const char* url;
        const char* message;
    };
    const Case cases[] = {
        {"http://localhost/ZarvelBrimlet-PC-Setup-v1.5.0.zip", insecure_address_message},
        {"ftp://h/ZarvelBrimlet-PC-Setup-v1.5.0.zip", insecure_address_message},
        {"https://:99/x.zip", download_failed_message},
        // This build has no HTTPS client: the same outcome as no network.
        {"https://localhost/ZarvelBrimlet-PC-Setup-v1.5.0.zip", download_failed_message},
    };
    for (const Case& c : cases) {
        g_state.update_state = UpdateState::downloading;
        run_download(DownloadJob{c.url, -1, ""});
        EXPECT_EQ(g_state.update_state.load(), UpdateState::failed) << c.url;
        EXPECT_EQ(g_state.update_message, c.message) << c.url;
        EXPECT_FALSE(std::filesystem::exists(root / "build" / "update" / "update.zip")) << c.url;
    }
}

namespace {

// A package answer from memory, in chunks of at most 1000 bytes.
struct FakeSource {
    uint32_t status = 200;
    std::string content_length;
    std::string body;
    int cancel_at_read = -1;  // the user presses Cancel during this read
    int reads = 0;
    size_t sent = 0;
    bool closed = false;
    std::string open_failure;  // not empty: the open fails, and says so

    PackageSource source() {
        PackageSource s;
        s.open = [this](const HttpsAddress&, uint32_t* code, std::string* length) {
            *code = status;
            *length = content_length;
            return open_failure.empty();
        };
        s.failure = [this] { return open_failure; };
        s.read = [this](char* buffer, size_t capacity, size_t* got) {
            if (reads++ == cancel_at_read)
                g_state.download_cancel = 1;
            *got = std::min({capacity, body.size() - sent, (size_t)1000});
            memcpy(buffer, body.data() + sent, *got);
            sent += *got;
            return true;
        };
        s.close = [this] { closed = true; };
        return s;
    }
};

const char* const package_url = "https://h.test/d/ZarvelBrimlet-PC-Setup-v1.5.0.zip";

}  // namespace

TEST_F(UpdatePort, DownloadFailuresLeaveNoFile) {
    std::string zip = make_zip({"Port/setup/setup.ps1", "Port/ZarvelBrimletLauncher.exe"});
    struct Case {
        const char* what;
        uint32_t status;
        std::string content_length;
        std::string body;
        int64_t asset_size;
        std::string digest;
        int cancel_at_read;
        std::string message;
    };
    const Case cases[] = {
        {"404", 404, "9", "Not Found", -1, "", -1, download_failed_message},
        {"900 of 1000 bytes", 200, "1000", std::string(900, 'z'), -1, "", -1, download_failed_message},
        {"cancel mid-way", 200, "", zip, -1, "", 0, download_cancelled_message},
        {"size differs from the release", 200, "", zip, (int64_t)zip.size() + 1, "", -1, package_mismatch_message()},
        {"a digest this build cannot check", 200, "", zip, -1, std::string(64, 'a'), -1, package_mismatch_message()},
        {"not a zip", 200, "", std::string(5000, 'z'), -1, "", -1, not_a_release_zip_message},
        {"zip-slip", 200, "", make_zip({"Port/setup/setup.ps1", "Port/../../x.exe"}), -1, "", -1,
         not_a_release_zip_message},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(root / "build" / "update");
        g_state.download_cancel = 0;
        g_state.update_state = UpdateState::downloading;
        FakeSource fake;
        fake.status = c.status;
        fake.content_length = c.content_length;
        fake.body = c.body;
        fake.cancel_at_read = c.cancel_at_read;
        run_download(DownloadJob{package_url, c.asset_size, c.digest}, fake.source());
        EXPECT_EQ(g_state.update_state.load(), UpdateState::failed) << c.what;
        EXPECT_EQ(g_state.update_message, c.message) << c.what;
        EXPECT_TRUE(fake.closed) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(root / "build" / "update")) << c.what;
    }
    EXPECT_NE(package_mismatch_message().find("https://github.com/tarnwick/zarvel-brimlet-recomp/releases/latest"),
              std::string::npos);
}

TEST_F(UpdatePort, ACheckedPackageGetsTheScriptThenPowerShell) {
#ifdef _WIN32
    GTEST_SKIP() << "here the apply would run on this test exe; the end-to-end runs cover it";
#endif
    std::filesystem::create_directories(root / "build" / "update");
    FakeSource fake;
    fake.body = make_zip({"Port/setup/setup.ps1"});
    fake.content_length = std::to_string(fake.body.size());
    g_state.download_cancel = 0;
    run_download(DownloadJob{package_url, (int64_t)fake.body.size(), ""}, fake.source());
    EXPECT_EQ(g_state.download_bytes.load(), (int64_t)fake.body.size());
    EXPECT_EQ(g_state.download_total.load(), (int64_t)fake.body.size());
    // This build cannot start programs: the start fails after the script is written.
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, powershell_missing_message);
    EXPECT_EQ(read(root / "build" / "update" / "apply.ps1"), std::string(apply_script_text, apply_script_size));
    EXPECT_FALSE(std::filesystem::exists(root / "build" / "update" / "update.zip"));
    EXPECT_FALSE(std::filesystem::exists(root / "build" / "update" / "update.zip.download"));
}

TEST_F(UpdatePort, AnUnwritableScriptFailsTheUpdate) {
    // A folder where the script should go: it cannot be replaced.
    std::filesystem::create_directories(root / "build" / "update" / "apply.ps1");
    FakeSource fake;
    fake.body = make_zip({"Port/setup/setup.ps1"});
    g_state.download_cancel = 0;
    run_download(DownloadJob{package_url, -1, ""}, fake.source());
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, script_not_written_message);
    EXPECT_FALSE(std::filesystem::exists(root / "build" / "update" / "update.zip"));
}

namespace {

// A host that sends the package's first chunk, then keeps the next read
// waiting until it is let go (`abort` of the source, or let_go()).
struct WaitingSource {
    std::string zip = make_zip({"Port/setup/setup.ps1"});
    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false, released = false, aborted = false;
    size_t sent = 0;

    PackageSource source() {
        PackageSource s;
        s.open = [](const HttpsAddress&, uint32_t* code, std::string* length) {
            *code = 200;
            length->clear();
            return true;
        };
        s.read = [this](char* buffer, size_t capacity, size_t* got) {
            if (sent > 0) {
                std::unique_lock<std::mutex> lock(mutex);
                waiting = true;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
                if (aborted)
                    return false;  // as a closed request's read does
            }
            *got = std::min(capacity, zip.size() - sent);
            memcpy(buffer, zip.data() + sent, *got);
            sent += *got;
            return true;
        };
        s.close = [] {};
        return s;
    }
    void wait_until_waiting() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return waiting; });
    }
    void let_go(bool as_abort) {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        aborted = as_abort;
        changed.notify_all();
    }
};

}  // namespace

TEST_F(UpdatePort, CancelShowsAtOnceWhileAReadStillWaits) {
    std::filesystem::create_directories(root / "build" / "update");
    WaitingSource host;
    g_state.update_state = UpdateState::downloading;
    std::thread download([&] { run_download(DownloadJob{package_url, -1, ""}, host.source()); });
    host.wait_until_waiting();
    cancel_download();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);  // shown now, the read still waiting
    EXPECT_EQ(g_state.update_message, download_cancelled_message);
    host.let_go(false);
    download.join();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, download_cancelled_message);
    EXPECT_TRUE(std::filesystem::is_empty(root / "build" / "update"));
}

TEST_F(UpdatePort, CancelAbortsTheReadThatWaits) {
    // A host that sends a byte now and then keeps each read alive; Cancel must
    // not wait for it: the source's abort makes the read return.
    std::filesystem::create_directories(root / "build" / "update");
    WaitingSource host;
    PackageSource source = host.source();
    bool abort_called = false;
    source.abort = [&] {
        abort_called = true;
        host.let_go(true);
    };
    g_state.update_state = UpdateState::downloading;
    std::atomic<bool> ended{false};
    std::thread download([&] {
        run_download(DownloadJob{package_url, -1, ""}, source);
        ended = true;
    });
    host.wait_until_waiting();
    cancel_download();
    EXPECT_TRUE(abort_called);
    // Bounded for a loaded machine; without the abort the read never returns.
    for (int waited = 0; !ended && waited < 10000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ended.load()) << "the download thread still waits for its read";
    host.let_go(true);  // never left hanging, whatever happened above
    download.join();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, download_cancelled_message);
    EXPECT_TRUE(std::filesystem::is_empty(root / "build" / "update"));
}

TEST_F(UpdatePort, NoApplyStartsOnceTheLauncherIsClosing) {
    std::filesystem::create_directories(root / "build" / "update");
    EXPECT_TRUE(stop_update_for_exit(100));  // no download thread: nothing to wait for
    FakeSource fake;
    fake.body = make_zip({"Port/setup/setup.ps1"});
    g_state.update_state = UpdateState::downloading;
    run_download(DownloadJob{package_url, -1, ""}, fake.source());
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, download_cancelled_message);
    EXPECT_TRUE(std::filesystem::is_empty(root / "build" / "update"));  // no package, no script
    EXPECT_FALSE(g_state.apply_process.handle);
}

TEST_F(UpdatePort, PackagesLeftByAnEarlierRunAreRemoved) {
    std::filesystem::create_directories(root / "build" / "update");
    std::ofstream(root / "build" / "update" / "update.zip.download") << "half";
    std::ofstream(root / "build" / "update" / "update.zip") << "failed apply";
    remove_left_over_packages();
    EXPECT_TRUE(std::filesystem::is_empty(root / "build" / "update"));
    // And a later download that fails takes them too.
    std::ofstream(root / "build" / "update" / "update.zip") << "failed apply";
    FakeSource fake;
    fake.status = 404;
    g_state.update_state = UpdateState::downloading;
    run_download(DownloadJob{package_url, -1, ""}, fake.source());
    EXPECT_EQ(g_state.update_message, download_failed_message);
    EXPECT_TRUE(std::filesystem::is_empty(root / "build" / "update"));
}

// A digest that is given but cannot be read never lets another package
// through unchecked: nothing is downloaded, and the page says why.
TEST_F(UpdatePort, AnUnreadableDigestIsRefusedBeforeAnyDownload) {
    {
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        g_state.download_url = "https://localhost/ZarvelBrimlet-PC-Setup-v1.5.0.zip";
        g_state.download_sha256.clear();
        g_state.download_digest_unreadable = true;
    }
    start_download();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, unreadable_digest_message());
    EXPECT_FALSE(download_thread_alive());
    EXPECT_FALSE(std::filesystem::exists(root / "build" / "update"));
    std::lock_guard<std::mutex> lock(g_state.release_mutex);
    g_state.download_url.clear();
    g_state.download_digest_unreadable = false;
}

// Cancel during the package check: the check ends with its next read, and
// what it says is "cancelled", never "not a release zip" and never applied.
TEST_F(UpdatePort, ACancelDuringThePackageCheckEndsIt) {
    std::filesystem::create_directories(root / "build" / "update");
    std::filesystem::path package = root / "build" / "update" / "package [1].zip";
    { std::ofstream(package, std::ios::binary) << make_zip({"Port/setup/setup.ps1", "Port/readme.txt"}); }
    std::atomic<int32_t> cancel{0};
    ReleaseZipFacts facts;
    EXPECT_EQ(check_package(package.wstring(), cancel, &facts), PackageCheck::release_zip);
    EXPECT_EQ(facts.file_count, 2u);
    cancel = 1;
    EXPECT_EQ(check_package(package.wstring(), cancel, &facts), PackageCheck::cancelled);
    { std::ofstream(package, std::ios::binary) << "not a zip"; }
    cancel = 0;
    EXPECT_EQ(check_package(package.wstring(), cancel, &facts), PackageCheck::not_a_release_zip);
}

// Every failed download keeps its sentence and says why, on the page's next
// line and in the log: the player can pass the reason on.
TEST_F(UpdatePort, AFailedDownloadSaysWhy) {
    std::string zip = make_zip({"Port/setup/setup.ps1", "Port/ZarvelBrimletLauncher.exe"});
    const struct {
        const char* what;
        uint32_t status;
        std::string content_length, body;
        int64_t asset_size;
        std::string digest, open_failure, message, reason;
    } cases[] = {
        {"a TLS failure", 200, "", zip, -1, "", winhttp_error_text(12175), download_failed_message,
         "a TLS failure (WinHTTP error 12175)"},
        {"a status", 404, "9", "Not Found", -1, "", "", download_failed_message, "the host answered with status 404"},
        {"announced past the stated size", 200, "5000", std::string(5000, 'z'), 100, "", "", download_failed_message,
         "the host announced 5000 bytes, more than the 100 the release states"},
        {"a body cut short", 200, "1000", std::string(900, 'z'), -1, "", "", download_failed_message,
         "the download ended after 900 of the 1000 bytes the host announced"},
        {"a body past the stated size", 200, "", std::string(5000, 'z'), 100, "", "", download_failed_message,
         "the download ran past the 100 bytes the release states"},
        {"another digest", 200, "", zip, -1, std::string(64, 'a'), "", package_mismatch_message(),
         "the release gives " + std::string(64, 'a')},
        {"another size", 200, "", zip, (int64_t)zip.size() + 1, "", "", package_mismatch_message(),
         "the package is " + std::to_string(zip.size()) + " bytes; the release states " +
             std::to_string(zip.size() + 1)},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(root / "build" / "update");
        g_state.download_cancel = 0;
        g_state.update_state = UpdateState::downloading;
        clear_log(g_state.log);
        FakeSource fake;
        fake.status = c.status;
        fake.content_length = c.content_length;
        fake.body = c.body;
        fake.open_failure = c.open_failure;
        run_download(DownloadJob{package_url, c.asset_size, c.digest}, fake.source());
        EXPECT_EQ(g_state.update_state.load(), UpdateState::failed) << c.what;
        EXPECT_EQ(g_state.update_message, c.message) << c.what;
        EXPECT_NE(g_state.update_reason.find(c.reason), std::string::npos) << c.what << ": " << g_state.update_reason;
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        ASSERT_FALSE(g_state.log.lines.empty()) << c.what;
        EXPECT_EQ(g_state.log.lines.back(), "The update failed: " + g_state.update_reason + ".") << c.what;
    }
}
