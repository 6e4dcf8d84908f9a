// Cancel and the exit only ask a request to stop: the waiting call returns
// at once, and the request's own thread, which makes every WinHTTP call,
// closes the handle itself once its call in progress has returned (Wine's
// WinHTTP ends a read only at its time-out). Needs a loopback HTTPS host
// whose test CA the Wine prefix trusts: the end-to-end suite runs this test
// with ZB_TEST_HTTPS_HOST=localhost:<port> (/stall sends its first 64 KiB
// and then nothing); without it the test is skipped.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "update/https_address.h"
#include "update/package_checks.h"
#include "update/update_os.h"

namespace {

// `receive_ms`: how long the request's own read waits for the silent host.
HttpsResponse* stalling_request(int receive_ms) {
    HttpsGet get;
    EXPECT_TRUE(split_host_port(std::getenv("ZB_TEST_HTTPS_HOST"), &get.host, &get.port));
    get.path = "/stall";
    get.user_agent = L"ZarvelBrimletLauncher-test";
    get.resolve_ms = get.connect_ms = get.send_ms = 10000;
    get.receive_ms = receive_ms;
    uint32_t status = 0;
    std::string length;
    HttpsResponse* response = https_get(get, &status, &length);
    EXPECT_EQ(status, 200u);
    return response;
}

// Until the request's thread has closed its handle (its read timed out), at
// most `limit_ms`; false if it did not.
bool closed_by_its_own_thread(HttpsResponse* response, DWORD limit_ms) {
    for (DWORD waited = 0; waited < limit_ms; waited += 50) {
        if (!https_request_open(response))
            return true;
        Sleep(50);
    }
    return !https_request_open(response);
}

void read_all_the_host_sends(HttpsResponse* response, char* buffer, size_t size) {
    size_t got = 0;
    for (size_t total = 0; total < 65536; total += got)
        ASSERT_TRUE(https_read(response, buffer, size, &got) && got > 0);
}

}  // namespace

TEST(HttpsAbort, TheWaitEndsAtOnceAndOnlyTheRequestsThreadClosesTheRequest) {
    const char* host = std::getenv("ZB_TEST_HTTPS_HOST");
    if (!host || !*host)
        GTEST_SKIP() << "no loopback HTTPS host given (the end-to-end suite gives one)";
    char buffer[4096];
    size_t got = 0;

    // Between two reads: the abort from another thread leaves the handle to
    // the request's thread, and every read after it fails.
    HttpsResponse* response = stalling_request(3000);
    ASSERT_NE(response, nullptr);
    read_all_the_host_sends(response, buffer, sizeof(buffer));
    std::thread([&] { https_abort(response); }).join();
    EXPECT_TRUE(https_request_open(response)) << "the aborting thread closed the request's handle";
    EXPECT_FALSE(https_read(response, buffer, sizeof(buffer), &got));
    EXPECT_TRUE(closed_by_its_own_thread(response, 30000)) << "the request's thread never closed its handle";
    EXPECT_FALSE(https_read(response, buffer, sizeof(buffer), &got));
    https_close(response);

    // During a read that waits for data that never comes: it fails at once,
    // long before the request's own read gives up.
    const int long_receive_ms = 10000;
    response = stalling_request(long_receive_ms);
    ASSERT_NE(response, nullptr);
    read_all_the_host_sends(response, buffer, sizeof(buffer));
    std::atomic<bool> failed{false};
    std::atomic<DWORD> returned_at{0};
    std::thread reader([&] {
        size_t more = 0;
        failed.store(!https_read(response, buffer, sizeof(buffer), &more));
        returned_at.store(GetTickCount());
    });
    // Until the reader waits inside the read itself (not merely started), at
    // most 10 s: an abort before it would fail the read without testing one
    // that waits.
    for (int waited = 0; !https_reader_waiting(response) && waited < 10000; waited += 5)
        Sleep(5);
    EXPECT_TRUE(https_reader_waiting(response)) << "the read never waited";  // the abort below still ends it
    DWORD aborted_at = GetTickCount();
    https_abort(response);
    reader.join();
    EXPECT_TRUE(failed.load());
    EXPECT_LT(returned_at.load() - aborted_at, (DWORD)long_receive_ms) << "the read waited for WinHTTP's own time-out";
    EXPECT_TRUE(closed_by_its_own_thread(response, 40000));
    https_close(response);
}

// A redirect from https to plain http is refused by WinHTTP's policy, and by
// the launcher's own look at every address the request went to even with
// that policy switched off (under Wine 8 the server certificate query alone
// did not tell a plain answer apart). The end-to-end suite gives the host,
// whose /to-plain redirects to its plain HTTP twin.
TEST(HttpsRedirect, AnAddressThatIsNotHttpsIsRefusedWhateverThePolicy) {
    const char* host = std::getenv("ZB_TEST_HTTPS_HOST");
    if (!host || !*host)
        GTEST_SKIP() << "no loopback HTTPS host given (the end-to-end suite gives one)";
    for (bool policy_off : {false, true}) {
        HttpsGet get;
        ASSERT_TRUE(split_host_port(host, &get.host, &get.port));
        get.path = "/to-plain";
        get.user_agent = L"ZarvelBrimletLauncher-test";
        get.resolve_ms = get.connect_ms = get.send_ms = get.receive_ms = 10000;
        get.follow_every_redirect_for_test = policy_off;
        uint32_t status = 0;
        std::string length, why;
        HttpsResponse* response = https_get(get, &status, &length, &why);
        EXPECT_EQ(response, nullptr) << "policy off: " << policy_off;
        https_close(response);
        EXPECT_FALSE(why.empty()) << "policy off: " << policy_off;
        if (policy_off)
            EXPECT_EQ(why, "a redirect led to an address that is not https");
    }
}
