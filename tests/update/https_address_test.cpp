// The release host's addresses taken apart: https only, the API host setting.
#include <gtest/gtest.h>

#include "update/https_address.h"

// Checks the two splitters that turn text into a place to connect to: one for whole addresses, one
// for a bare host with an optional port. Both answer by their return value, hand the parts back
// through pointers, and use 443 when no port is named.
TEST(SplitHttpsAddress, HttpsOnly) {
    struct Case {
        const char* address;
        bool ok;
        const char* host;
        int port;
        const char* path;
    };
    // A query straight after the host gets "/" put before it, and a fragment is dropped. Ports 0
    // and 65536 lie just outside 1 to 65535.
    const Case cases[] = {
        {"https://objects.example/a/b.zip?sig=1", true, "objects.example", 443, "/a/b.zip?sig=1"},
        {"HTTPS://localhost:8443/x.zip", true, "localhost", 8443, "/x.zip"},
        {"https://h.test", true, "h.test", 443, "/"},
        {"https://h.test?q", true, "h.test", 443, "/?q"},
        {"https://h.test/p#frag", true, "h.test", 443, "/p"},
        {"http://h.test/x.zip", false, "", 0, ""},
        {"ftp://h.test/x.zip", false, "", 0, ""},
        {"file:///C:/x.zip", false, "", 0, ""},
        {"https://", false, "", 0, ""},
        {"https://user@h.test/x", false, "", 0, ""},
        {"https://h.test:0/x", false, "", 0, ""},
        {"https://h.test:65536/x", false, "", 0, ""},
        {"https://h.test:/x", false, "", 0, ""},
        {"//h.test/x", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        // A new object for each row, so no row can pass on parts left by the one before.
        HttpsAddress a;
        EXPECT_EQ(split_https_address(c.address, &a), c.ok) << c.address;
        if (c.ok) {
            EXPECT_EQ(a.host, c.host);
            EXPECT_EQ(a.port, c.port);
            EXPECT_EQ(a.path, c.path);
        }
    }
    EXPECT_TRUE(has_https_scheme("Https://x"));
    EXPECT_FALSE(has_https_scheme("http://x"));
}

TEST(SplitHostPort, TheApiHostSetting) {
    std::string host;
    // Starts at 0, so the 443 below must come from the call.
    uint16_t port = 0;
    EXPECT_TRUE(split_host_port("api.github.com", &host, &port));
    EXPECT_EQ(host, "api.github.com");
    EXPECT_EQ(port, 443);
    EXPECT_TRUE(split_host_port("localhost:8443", &host, &port));
    EXPECT_EQ(port, 8443);
    EXPECT_FALSE(split_host_port("localhost:x", &host, &port));
    EXPECT_FALSE(split_host_port("", &host, &port));
    EXPECT_FALSE(split_host_port("a/b", &host, &port));
}
