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
#include "tests/helpers/minisign_fixture.h"
#include "update/package_apply.h"
#include "update/download_apply.h"
#include "update/download_failures.h"
#include "update/https_address.h"

namespace {

// Drives run_download from start to end against a temporary port folder and checks the state,
// message, reason, log and files it leaves. The fixture points the port folder at that directory
// and resets the global g_state, which outlives each test. Tests set update_state to downloading,
// then pass a DownloadJob and usually a PackageSource that answers from memory. A refused or
// broken download ends in failed; a good one stops at applying until finish_update turns it into
// applied or failed. Tests that loop over cases must reset the state themselves, because SetUp
// runs once per test.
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
        g_state.went_back = false;
        // latest_version is touched under release_mutex here and in TearDown; this lock lasts to
        // the end of SetUp.
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        g_state.latest_version = "v1.5.0";
    }
    void TearDown() override {
        // Takes back the write failure a test may have planned, so that it can't hit an apply in
        // the next test.
        fail_apply_at_write(0);
        g_state.update_state = UpdateState::idle;
        {
            // The inner block gives the mutex back before the folder is deleted.
            std::lock_guard<std::mutex> lock(g_state.release_mutex);
            g_state.latest_version.clear();
        }
        std::filesystem::remove_all(root);
    }
    // Holds the tag of the applied release and a newline, and is expected after an apply in
    // Launcher mode but not in SwitchInstaller mode.
    std::filesystem::path marker() const { return root / "build" / "launcher" / "rebuild_after_update"; }
    // Reads in binary, so line ends compare exactly. A file that can't be opened gives an empty
    // string, which makes the caller's comparison fail instead of throwing.
    std::string read(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST_F(UpdatePort, AddressesThatNeverReachTheNetwork) {
    struct Case {
        const char* url;
        const char* message;
    };
    // The first two addresses have the wrong scheme and the third has a port but no host.
    const Case cases[] = {
        {"http://localhost/ZarvelBrimlet-PC-Setup-v1.5.0.zip", insecure_address_message},
        {"ftp://h/ZarvelBrimlet-PC-Setup-v1.5.0.zip", insecure_address_message},
        {"https://:99/x.zip", download_failed_message},
        // This build has no HTTPS client: the same outcome as no network.
        {"https://localhost/ZarvelBrimlet-PC-Setup-v1.5.0.zip", download_failed_message},
    };
    for (const Case& c : cases) {
        // Each case leaves the state at failed, so without this line the next case would pass its
        // state check on the old value.
        g_state.update_state = UpdateState::downloading;
        // A size of -1 and an empty digest mean the release states neither, so neither can be the
        // cause of the failure. No source is passed, so this form uses the default one.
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
    // Text as a Content-Length header would give it; empty when the host announces no length.
    std::string content_length;
    std::string body;
    // Counts from 0, so 0 cancels in the first read and -1 never matches.
    int cancel_at_read = -1;  // the user presses Cancel during this read
    int reads = 0;
    size_t sent = 0;
    bool closed = false;
    std::string open_failure;  // not empty: the open fails, and says so

    // The functions keep a pointer to this object, so it must outlive the source. The counters are
    // not rewound either: one FakeSource serves one download.
    PackageSource source() {
        PackageSource s;
        // The status and length are filled in even when the open fails; the return value alone
        // tells the caller.
        s.open = [this](const HttpsAddress&, uint32_t* code, std::string* length) {
            *code = status;
            *length = content_length;
            return open_failure.empty();
        };
        s.failure = [this] { return open_failure; };
        s.read = [this](char* buffer, size_t capacity, size_t* got) {
            // The comparison uses the count before this read. The cancelling read still delivers
            // its chunk and returns true, so the cancel has to be noticed through download_cancel,
            // not through a failed read.
            if (reads++ == cancel_at_read)
                g_state.download_cancel = 1;
            *got = std::min({capacity, body.size() - sent, (size_t)1000});
            // At the end of the body the count is 0 with a return of true, which is how the end is
            // told. A 900 byte body gives 900 and then 0, if the buffer holds that much.
            memcpy(buffer, body.data() + sent, *got);
            sent += *got;
            return true;
        };
        s.close = [this] { closed = true; };
        return s;
    }
};

// A well-formed https address, so the job gets past the address check and reaches the source's
// open, which ignores it.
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
    // The cases fail at different stages: the status, the body's length, a cancel, the stated size
    // or digest, and last the zip's contents. In the size case the body is one byte short of the
    // stated size but complete as sent, so it is a mismatch and not a failed download.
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
        // The folder must exist for the check at the end of the loop, since is_empty throws on a
        // missing path.
        std::filesystem::create_directories(root / "build" / "update");
        // The cancel case leaves this at 1, which would turn the cases after it into cancelled
        // ones.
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
        // The source has to be closed on each of these ways out, the 404 included, where the body
        // is of no use.
        EXPECT_TRUE(fake.closed) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(root / "build" / "update")) << c.what;
    }
    // A mismatch also points the player to the releases page.
    EXPECT_NE(package_mismatch_message().find("https://github.com/tarnwick/zarvel-brimlet-recomp/releases/latest"),
              std::string::npos);
}

namespace {

// A host that sends the package's first chunk, then keeps the next read
// waiting until it is let go (`abort` of the source, or let_go()).
struct WaitingSource {
    std::string zip = make_zip({"Port/setup/setup.ps1"});
    std::mutex mutex;
    // Serves both directions: the test waits on it for `waiting`, the read waits on it for
    // `released`. Each wait checks its own flag, so a wake-up meant for the other side does no
    // harm.
    std::condition_variable changed;
    // Guarded by `mutex`. None of them is set back by the class, so an object is good for one
    // download.
    bool waiting = false, released = false, aborted = false;
    // Used only inside read, so it needs no lock.
    size_t sent = 0;

    PackageSource source() {
        PackageSource s;
        s.open = [](const HttpsAddress&, uint32_t* code, std::string* length) {
            *code = 200;
            // No announced length, so only a read of 0 bytes ends the body.
            length->clear();
            return true;
        };
        s.read = [this](char* buffer, size_t capacity, size_t* got) {
            // The first read passes at once, so the download is already under way when a later
            // read blocks. Once `released` is set, further reads go straight through.
            if (sent > 0) {
                std::unique_lock<std::mutex> lock(mutex);
                waiting = true;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
                // Tested after the wake-up and still under the lock, so it belongs to the let_go
                // that released the read.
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
    // Returns once a read is blocked, even if that happened before the call. It would wait forever
    // if the download ended before its second read.
    void wait_until_waiting() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return waiting; });
    }
    // Both flags change under one lock, so the read can't see the release without knowing whether
    // it is an abort. With false the read goes on and delivers data, as from a host that was
    // merely slow.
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
    // Runs on its own thread because the second read blocks until this test lets it go.
    std::thread download([&] { run_download(DownloadJob{package_url, -1, ""}, host.source()); });
    // Without this wait the cancel could come before the download had read anything, and the test
    // would not cover a blocked read.
    host.wait_until_waiting();
    cancel_download();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);  // shown now, the read still waiting
    EXPECT_EQ(g_state.update_message, download_cancelled_message);
    // The read ends normally here, so the download thread itself must find the cancel after it.
    host.let_go(false);
    download.join();
    // Checked again after the join: the late end of the download must not replace the cancelled
    // state or its message.
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, download_cancelled_message);
    // Only meaningful after the join, as the thread may hold its partial file until the read
    // returns.
    EXPECT_TRUE(std::filesystem::is_empty(root / "build" / "update"));
}

TEST_F(UpdatePort, CancelAbortsTheReadThatWaits) {
    // A host that sends a byte now and then keeps each read alive; Cancel must
    // not wait for it: the source's abort makes the read return.
    std::filesystem::create_directories(root / "build" / "update");
    WaitingSource host;
    PackageSource source = host.source();
    bool abort_called = false;
    // Set before the thread starts, so the source that run_download gets already has it. It stands
    // in for closing a request from another thread.
    source.abort = [&] {
        abort_called = true;
        host.let_go(true);
    };
    g_state.update_state = UpdateState::downloading;
    // Atomic because this thread polls it while the download thread sets it.
    std::atomic<bool> ended{false};
    std::thread download([&] {
        run_download(DownloadJob{package_url, -1, ""}, source);
        ended = true;
    });
    host.wait_until_waiting();
    cancel_download();
    // Looked at directly after cancel_download, so the abort must have been called by the time
    // that returns.
    EXPECT_TRUE(abort_called);
    // Bounded for a loaded machine; without the abort the read never returns.
    for (int waited = 0; !ended && waited < 10000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Checked before the let_go below, which would free the read in any case and hide a missing
    // abort.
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
    // No size, digest or cancel stands in this package's way, so the refusal can only come from
    // stop_update_for_exit.
    fake.body = make_zip({"Port/setup/setup.ps1"});
    g_state.update_state = UpdateState::downloading;
    run_download(DownloadJob{package_url, -1, ""}, fake.source());
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, download_cancelled_message);
    EXPECT_TRUE(std::filesystem::is_empty(root / "build" / "update"));  // no package, nothing unpacked
}

TEST_F(UpdatePort, PackagesLeftByAnEarlierRunAreRemoved) {
    std::filesystem::create_directories(root / "build" / "update");
    // These streams are temporaries, closed at the end of their statement, so no file is still
    // open when the removal runs.
    std::ofstream(root / "build" / "update" / "update.zip.download") << "half";
    std::ofstream(root / "build" / "update" / "update.zip") << "failed apply";
    // Each folder gets a nested file, so removing only empty folders would not be enough.
    for (const char* left : {"unpacked", "previous.new", "going away"}) {
        std::filesystem::create_directories(root / "build" / "update" / left / "setup");
        std::ofstream(root / "build" / "update" / left / "setup" / "setup.ps1") << "cut short";
    }
    std::filesystem::create_directories(root / "build" / "update" / "previous" / "files");
    std::ofstream(root / "build" / "update" / "previous" / "manifest.txt") << "the kept version";
    remove_left_over_packages();
    // Exactly one name is expected, so the unspecified order of directory_iterator doesn't matter.
    EXPECT_EQ(std::vector<std::string>{"previous"}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root / "build" / "update"))
            names.push_back(entry.path().filename().string());
        return names;
    }()) << "only the kept version stays";
    // The kept version would survive the next part too, and the empty-folder check at its end
    // could not hold.
    std::filesystem::remove_all(root / "build" / "update" / "previous");
    // And a later download that fails takes them too.
    std::ofstream(root / "build" / "update" / "update.zip") << "failed apply";
    FakeSource fake;
    // The download fails on its status, so the update.zip that has to go is the one written above,
    // not one of its own.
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
        // The block ends before start_download, which is then free to lock release_mutex itself; a
        // thread can't lock a std::mutex twice.
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        g_state.download_url = "https://localhost/ZarvelBrimlet-PC-Setup-v1.5.0.zip";
        // An empty digest alone would mean the release gives none, which is accepted elsewhere.
        // The flag is what tells a digest that was given but not understood.
        g_state.download_sha256.clear();
        g_state.download_digest_unreadable = true;
    }
    start_download();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, unreadable_digest_message());
    EXPECT_FALSE(download_thread_alive());
    // The test never makes this folder, so its absence shows that the refusal came before any file
    // work.
    EXPECT_FALSE(std::filesystem::exists(root / "build" / "update"));
    // SetUp doesn't reset these fields, so they are put back here. The lock ends with the test
    // body, before TearDown takes the same mutex.
    std::lock_guard<std::mutex> lock(g_state.release_mutex);
    g_state.download_url.clear();
    g_state.download_digest_unreadable = false;
}

// Cancel during the package check: the check ends with its next read, and
// what it says is "cancelled", never "not a release zip" and never applied.
TEST_F(UpdatePort, ACancelDuringThePackageCheckEndsIt) {
    std::filesystem::create_directories(root / "build" / "update");
    // The space and brackets check that the path is taken literally, not as a pattern.
    std::filesystem::path package = root / "build" / "update" / "package [1].zip";
    { std::ofstream(package, std::ios::binary) << make_zip({"Port/setup/setup.ps1", "Port/readme.txt"}); }
    std::atomic<int32_t> cancel{0};
    ReleaseZipFacts facts;
    EXPECT_EQ(check_package(package.wstring(), cancel, &facts), PackageCheck::release_zip);
    EXPECT_EQ(facts.file_count, 2u);
    // The package is unchanged and was accepted just before, so the new answer comes from the flag
    // alone.
    cancel = 1;
    EXPECT_EQ(check_package(package.wstring(), cancel, &facts), PackageCheck::cancelled);
    { std::ofstream(package, std::ios::binary) << "not a zip"; }
    // Must be cleared first, or the broken file would be reported as cancelled instead of refused.
    cancel = 0;
    EXPECT_EQ(check_package(package.wstring(), cancel, &facts), PackageCheck::not_a_release_zip);
}

// Every failed download keeps its sentence and says why, on the page's next
// line and in the log: the player can pass the reason on.
TEST_F(UpdatePort, AFailedDownloadSaysWhy) {
    std::string zip = make_zip({"Port/setup/setup.ps1", "Port/ZarvelBrimletLauncher.exe"});
    // Two cases send 5000 bytes against a stated size of 100. With an announced length the answer
    // is refused for the announcement; without one, the first chunk of up to 1000 bytes runs past
    // the limit. Each gives its own reason under the same message.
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
        // Emptied for each case, so the last line checked below comes from this run.
        clear_log(g_state.log);
        FakeSource fake;
        fake.status = c.status;
        fake.content_length = c.content_length;
        fake.body = c.body;
        fake.open_failure = c.open_failure;
        run_download(DownloadJob{package_url, c.asset_size, c.digest}, fake.source());
        EXPECT_EQ(g_state.update_state.load(), UpdateState::failed) << c.what;
        EXPECT_EQ(g_state.update_message, c.message) << c.what;
        // A search, not an equality: the case may give just the telling part of a longer reason.
        EXPECT_NE(g_state.update_reason.find(c.reason), std::string::npos) << c.what << ": " << g_state.update_reason;
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        // An ASSERT, because back() on an empty vector is undefined; it leaves the test and the
        // lock is released on the way out.
        ASSERT_FALSE(g_state.log.lines.empty()) << c.what;
        EXPECT_EQ(g_state.log.lines.back(), "The update failed: " + g_state.update_reason + ".") << c.what;
    }
}

// A checked package is laid over the port by the launcher itself; the end
// becomes state 3 with the rebuild marker in PC mode (none in an installer),
// and the replaced version is kept.
TEST_F(UpdatePort, ACheckedPackageIsAppliedAndItsEndShownByTheFrameLoop) {
    // The top folder's name carries the version and is dropped when applying: Port
    // v1.5.0/README.txt lands as README.txt in the port folder.
    std::string zip = make_zip_of({{"Port v1.5.0/setup/setup.ps1", "# 1.5.0"}, {"Port v1.5.0/README.txt", "1.5.0"}});
    for (LauncherMode mode : {Launcher, SwitchInstaller}) {
        g_state.mode = mode;
        // Clears the marker and the kept version of the first pass; a marker left over would fail
        // the second pass, which expects none.
        std::filesystem::remove_all(root / "build");
        // Puts the old text back, as the first pass has already replaced it.
        std::ofstream(root / "README.txt") << "1.4.2";
        std::filesystem::create_directories(root / "build" / "update");
        FakeSource fake;
        fake.body = zip;
        fake.content_length = std::to_string(zip.size());
        g_state.download_cancel = 0;
        g_state.update_state = UpdateState::downloading;
        clear_log(g_state.log);
        // The announced length, the stated size and the body all agree here, so each size check is
        // passed with real values.
        DownloadJob job{package_url, (int64_t)zip.size(), ""};
        // This tag is what the marker must hold, followed by a newline.
        job.tag = "v1.5.0";
        run_download(job, fake.source());
        EXPECT_EQ(g_state.update_state.load(), UpdateState::applying) << "until the frame loop looks";
        finish_update();
        // An ASSERT, since the file checks below say nothing useful if the apply failed.
        ASSERT_EQ(g_state.update_state.load(), UpdateState::applied) << g_state.update_message;
        EXPECT_EQ(read(root / "README.txt"), "1.5.0");
        EXPECT_EQ(read(root / "setup" / "setup.ps1"), "# 1.5.0");
        // Compares two truth values, so it demands the marker in one mode and its absence in the
        // other.
        EXPECT_EQ(std::filesystem::exists(marker()), mode == Launcher);
        if (mode == Launcher)
            EXPECT_EQ(read(marker()), "v1.5.0\n");
        EXPECT_FALSE(std::filesystem::exists(root / "build" / "update" / "update.zip"));
        EXPECT_EQ(kept_version(), g_state.launcher_version);
    }
    g_state.mode = Launcher;
    std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
    // The log was cleared at the start of each pass, so these three lines are the whole of the
    // second one. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(g_state.log.lines, (std::vector<std::string>{"Unpacking the update...", "Copying the new files...", "Updated."}));
}

TEST_F(UpdatePort, AFailedApplyNamesWhatFailedAndLeavesTheFolderAsItWas) {
    std::ofstream(root / "README.txt") << "1.4.2";
    std::filesystem::create_directories(root / "build" / "update");
    std::string zip = make_zip_of({{"Port v1.5.0/README.txt", "1.5.0"}, {"Port v1.5.0/setup/setup.ps1", "# 1.5.0"}});
    FakeSource fake;
    fake.body = zip;
    // Makes the second write fail. README.txt goes first and setup.ps1 is the one named in the
    // message, so there is already a replaced file to put back.
    fail_apply_at_write(2);
    g_state.update_state = UpdateState::downloading;
    run_download(DownloadJob{package_url, -1, ""}, fake.source());
    finish_update();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_EQ(g_state.update_message, "Unpacking the update failed: Copying failed: setup\\setup.ps1 could not be "
                                      "written (is it in use, or the disk full?); every file was put back as it was.");
    EXPECT_EQ(read(root / "README.txt"), "1.4.2");
    // The setup folder didn't exist before the apply, so undoing it means removing the folder as
    // well, not just the file.
    EXPECT_FALSE(std::filesystem::exists(root / "setup"));
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

// With launcher\release_keys.txt only a good signature by one of its keys,
// for this release and package, lets the package through; each refusal says
// which, and nothing is unpacked. Without the file, no signature is asked for.
TEST_F(UpdatePort, WithReleaseKeysOnlyAGoodSignatureForThisReleaseIsApplied) {
#ifdef _WIN32
    GTEST_SKIP() << "minisign runs natively; the end-to-end runs cover the Windows build";
#endif
    const std::string name = "ZarvelBrimlet-PC-Setup-v1.5.0.zip";
    std::string zip = make_zip_of({{"Port v1.5.0/setup/setup.ps1", "# 1.5.0"}});
    // Lies outside `root`, so TearDown doesn't remove it and the test does so at its end. The
    // brackets and the UTF-8 letter also try such a path on minisign.
    std::filesystem::path signing = fresh_test_folder("zb keys [\xC3\xA9]");
    std::filesystem::path package = signing / name;
    std::ofstream(package, std::ios::binary) << zip;
    // Only the first key goes into release_keys.txt; the second makes signatures that are valid
    // but from an unknown key.
    MinisignKeyPair key = minisign_key(signing, "release"), stranger = minisign_key(signing, "stranger");
    ASSERT_FALSE(key.public_line.empty()) << "minisign is missing (scripts/bootstrap.sh installs it)";
    // The trusted comment ties a signature to one version and one package name; the signatures
    // below vary one of the two at a time.
    const std::string comment = "version:v1.5.0 file:" + name;
    std::string good = minisign_sign(key, package, comment);
    std::string by_stranger = minisign_sign(stranger, package, comment);
    std::string for_old = minisign_sign(key, package, "version:v1.4.0 file:" + name);
    std::string for_switch = minisign_sign(key, package, "version:v1.5.0 file:ZarvelBrimlet-Switch-Setup-v1.5.0.zip");
    std::string for_older_tag = minisign_sign(key, package, "version:v0.9.0 file:" + name);
    std::string saved_version = g_state.launcher_version;
    // Fixed so that v1.5.0 is newer and v0.9.0 older, whatever version the build has. SetUp
    // doesn't restore it, hence the saved copy.
    g_state.launcher_version = "1.4.2";
    std::filesystem::create_directories(root / "launcher");
    std::ofstream(root / "launcher" / "release_keys.txt") << "# the port's keys\n" << key.public_line << "\n";
    const std::string signature_url = std::string(package_url) + ".minisig";
    struct Case {
        const char* what;
        std::string signature;   // empty: the release has no .minisig
        std::string tag;
        std::string reason;      // empty: applied
    };
    // One signature byte changed (the key's ID stays), and the comment changed after signing.
    std::string bad_signature = good;
    // The second newline ends the signature's own line, which follows the untrusted comment.
    size_t signature_end = bad_signature.find('\n', bad_signature.find('\n') + 1);
    // Five characters from the end lies before the base64 padding, so real signature bits change.
    // Choosing B for an A, and A for anything else, makes sure the character differs.
    bad_signature[signature_end - 5] = bad_signature[signature_end - 5] == 'A' ? 'B' : 'A';
    std::string changed_comment = good;
    // 14 is the length of "version:v1.5.0". Only a space is added, so the version and file words
    // still read the same and only the signature over the comment can tell.
    changed_comment.replace(changed_comment.find("version:v1.5.0"), 14, "version:v1.5.0 ");
    std::string stranger_id = minisign_read(stranger.public_file);
    // 11 is the length of "public key "; the ID runs from there to the end of that line.
    size_t id_at = stranger_id.find("public key ") + 11;
    stranger_id = stranger_id.substr(id_at, stranger_id.find('\n') - id_at);
    // An ID printed with 15 digits gets one zero in front, to match the form used in the refusal.
    stranger_id.insert(0, 16 - stranger_id.size(), '0');  // in 16 digits (minisign 0.11 leaves out leading zeros)
    // In the lower-version case the tag and the signed version are both v0.9.0, so the version
    // match passes and only the comparison with 1.4.2 refuses it. The good case comes last and is
    // the only one that creates the setup folder.
    const Case cases[] = {
        {"unsigned", "", "v1.5.0", "the release has no signature (" + name + ".minisig)"},
        {"an unknown key", by_stranger, "v1.5.0",
         "it is signed with key " + stranger_id + ", which is not one of this port's release keys"},
        {"a bad signature", bad_signature, "v1.5.0", "its signature does not match the package"},
        {"a trusted comment changed", changed_comment, "v1.5.0", "its signature's trusted comment has been changed"},
        {"another version", for_old, "v1.5.0", "it is signed for version v1.4.0, not v1.5.0"},
        {"another package", for_switch, "v1.5.0",
         "it is signed for the package ZarvelBrimlet-Switch-Setup-v1.5.0.zip, not " + name},
        {"a lower version than this launcher's", for_older_tag, "v0.9.0",
         "it is signed for version v0.9.0, which is not newer than this launcher's " + g_state.launcher_version},
        {"good", good, "v1.5.0", ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(root / "setup");
        std::filesystem::create_directories(root / "build" / "update");
        clear_log(g_state.log);
        g_state.update_state = UpdateState::downloading;
        g_state.download_cancel = 0;
        FakeSource fake, signature;
        fake.body = zip;
        signature.body = c.signature;
        DownloadJob job{package_url, -1, ""};
        job.tag = c.tag;
        job.package_name = name;
        // An empty address tells run_download that the release has no signature at all, which
        // differs from one that fails its check.
        job.signature_url = c.signature.empty() ? "" : signature_url;
        run_download(job, fake.source(), signature.source());
        // Called after refusals too, and must leave their failed state as it is.
        finish_update();
        if (c.reason.empty()) {
            EXPECT_EQ(g_state.update_state.load(), UpdateState::applied) << c.what << ": " << g_state.update_reason;
            EXPECT_EQ(read(root / "setup" / "setup.ps1"), "# 1.5.0");
            continue;
        }
        EXPECT_EQ(g_state.update_state.load(), UpdateState::failed) << c.what;
        EXPECT_EQ(g_state.update_message, signature_refused_message()) << c.what;
        // The message is the same for each refusal, so the exact reason is what shows that the
        // intended check fired.
        EXPECT_EQ(g_state.update_reason, c.reason) << c.what;
        EXPECT_FALSE(std::filesystem::exists(root / "setup")) << c.what << ": nothing unpacked";
        EXPECT_TRUE(std::filesystem::is_empty(root / "build" / "update")) << c.what;
    }
    // A keys file with a stray line refuses every package, and says which line.
    std::ofstream(root / "launcher" / "release_keys.txt") << key.public_line << "\nnot a key\n";
    // The last case ended in applied, so the state must be set to downloading again.
    g_state.update_state = UpdateState::downloading;
    FakeSource fake, signature;
    fake.body = zip;
    signature.body = good;
    DownloadJob job{package_url, -1, ""};
    job.tag = "v1.5.0";
    job.package_name = name;
    job.signature_url = signature_url;
    run_download(job, fake.source(), signature.source());
    EXPECT_EQ(g_state.update_reason, "line 2 of launcher\\release_keys.txt is not a minisign public key");
    g_state.launcher_version = saved_version;
    std::filesystem::remove_all(signing);
}
