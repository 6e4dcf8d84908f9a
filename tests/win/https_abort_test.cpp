// Cancel and the exit only ask a waiting download to stop: the thread that
// reads closes the request's handle itself, so no call of its own is ever
// made on a handle another thread has closed. Needs a loopback HTTPS host
// whose test CA the Wine prefix trusts: the end-to-end suite runs this test
// with ZB_TEST_HTTPS_HOST=localhost:<port> (/stall sends its first 64 KiB
// and then nothing); without it the test is skipped.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "update/package_checks.h"
#include "update/update_os.h"

namespace {

HttpsResponse* stalling_request() {
    HttpsGet get;
    EXPECT_TRUE(split_host_port(std::getenv("ZB_TEST_HTTPS_HOST"), &get.host, &get.port));
    get.path = "/stall";
    get.user_agent = L"ZarvelBrimletLauncher-test";
    get.resolve_ms = get.connect_ms = get.send_ms = 10000;
    get.receive_ms = 120000;  // longer than the test: only the abort ends a waiting read
    uint32_t status = 0;
    std::string length;
    HttpsResponse* response = https_get(get, &status, &length);
    EXPECT_EQ(status, 200u);
    return response;
}

}  // namespace

TEST(HttpsAbort, OnlyTheReadingThreadClosesTheRequest) {
    const char* host = std::getenv("ZB_TEST_HTTPS_HOST");
    if (!host || !*host)
        GTEST_SKIP() << "no loopback HTTPS host given (the end-to-end suite gives one)";
    char buffer[4096];
    size_t got = 0;

    // Between two reads: the abort from another thread leaves the handle
    // open; the reading thread's next call fails and closes it.
    HttpsResponse* response = stalling_request();
    ASSERT_NE(response, nullptr);
    ASSERT_TRUE(https_read(response, buffer, sizeof(buffer), &got));
    EXPECT_GT(got, 0u);
    std::thread([&] { https_abort(response); }).join();
    EXPECT_TRUE(https_request_open(response)) << "the aborting thread closed the reader's handle";
    EXPECT_FALSE(https_read(response, buffer, sizeof(buffer), &got));
    EXPECT_FALSE(https_request_open(response)) << "the reading thread closed it";
    EXPECT_FALSE(https_read(response, buffer, sizeof(buffer), &got)) << "no call on a closed handle";
    https_close(response);

    // During a read that waits for data that never comes: it fails at once.
    response = stalling_request();
    ASSERT_NE(response, nullptr);
    for (size_t total = 0; total < 65536; total += got)  // all the host sends
        ASSERT_TRUE(https_read(response, buffer, sizeof(buffer), &got) && got > 0);
    std::atomic<bool> waiting{false}, failed{false};
    std::thread reader([&] {
        waiting.store(true);
        size_t more = 0;
        failed.store(!https_read(response, buffer, sizeof(buffer), &more));
    });
    while (!waiting.load())
        Sleep(10);
    Sleep(300);  // into the waiting read
    https_abort(response);
    reader.join();  // ends within moments of the abort (the host would wait 120 s)
    EXPECT_TRUE(failed.load());
    EXPECT_FALSE(https_request_open(response));
    https_close(response);
}
